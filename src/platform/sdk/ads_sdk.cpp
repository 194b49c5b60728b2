/*
 * Answers load and show requests by raising rewardedVideoEvent. A load sets ready_, a successful
 * show trades it for playing_, and the player's callback clears that and ends with Hidden. The
 * mode is looked up again on each load and show, so a change takes effect at the next call. Load
 * events are raised before the load call returns, so listeners must be in place first.
 */
#include "platform/sdk/ads_sdk.h"

#include <optional>

#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"

namespace zen {
namespace {

std::optional<DesktopAdsSdk::Mode> g_fixedMode;

std::optional<DesktopAdsSdk::Mode> Parse(std::string_view m) {
  if (m == "ready") return DesktopAdsSdk::Mode::Ready;
  if (m == "unavailable") return DesktopAdsSdk::Mode::Unavailable;
  if (m == "fail") return DesktopAdsSdk::Mode::Fail;
  return std::nullopt;
}

}  // namespace

bool DesktopAdsSdk::SetMode(std::string_view mode) {
  if (mode.empty()) {
    g_fixedMode.reset();
    return true;
  }
  auto m = Parse(mode);
  if (!m) return false;
  g_fixedMode = m;
  return true;
}

DesktopAdsSdk::Mode DesktopAdsSdk::CurrentMode() {
  if (g_fixedMode) return *g_fixedMode;
  std::string stored = Prefs::GetString(MODE_KEY, "");
  if (stored.empty()) return Mode::Ready;
  if (auto m = Parse(stored)) return *m;
  // Each load and show comes through here, so a bad stored word is reported just once per process.
  static bool warned = false;
  if (!warned)
    Log::Warning("ads: setting ads_mode '" + stored + "' is not ready, unavailable or fail; using ready");
  warned = true;
  return Mode::Ready;
}

const char* DesktopAdsSdk::ToString(Mode m) {
  switch (m) {
    case Mode::Ready:
      return "ready";
    case Mode::Unavailable:
      return "unavailable";
    case Mode::Fail:
      return "fail";
  }
  return "ready";
}

void DesktopAdsSdk::Initialize() {
  if (!initialized_) Log::Infof("ads: house videos on this platform (%s)", ToString(CurrentMode()));
  initialized_ = true;
}

void DesktopAdsSdk::LoadRewardedVideo(std::string_view unitId) {
  ++loads_;
  unit_ = std::string(unitId);
  if (CurrentMode() == Mode::Unavailable) {
    ready_ = false;
    ++failedLoads_;
    rewardedVideoEvent.Invoke({AdEventType::FailedToLoad, unit_, NO_FILL});
    return;
  }
  ready_ = true;
  rewardedVideoEvent.Invoke({AdEventType::Loaded, unit_, 0});
}

void DesktopAdsSdk::ShowRewardedVideo(std::string_view unitId) {
  std::string unit(unitId);
  // A refused show leaves ready_ as it was: in Fail mode the loaded video still counts as ready
  // afterwards.
  if (!ready_ || playing_ || CurrentMode() == Mode::Fail || !playHouseVideo) {
    rewardedVideoEvent.Invoke({AdEventType::FailedToDisplay, unit, CANNOT_SHOW});
    return;
  }
  ready_ = false;  // a shown video is used up
  playing_ = true;
  rewardedVideoEvent.Invoke({AdEventType::Displayed, unit, 0});
  playHouseVideo([this, unit](bool completed) {
    // Cleared before the events, so a listener may load and show again from within them. The
    // callback holds a plain this, so the adapter must outlive the video.
    playing_ = false;
    if (completed) rewardedVideoEvent.Invoke({AdEventType::RewardReceived, unit, 0});
    rewardedVideoEvent.Invoke({AdEventType::Hidden, unit, 0});
  });
}

}  // namespace zen
