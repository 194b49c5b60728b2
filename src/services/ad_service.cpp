/*
 * Runs a load loop driven by the ad network's events. Init subscribes OnAdEvent and makes the
 * first request; after that, a hidden or undisplayable video triggers the next load at once, and a
 * failed load triggers one after a delay. ShowVideoAd parks the caller's callback in isRewarded,
 * where a reward or display-failure event picks it up through InvokeCallback. The static calls go
 * through Instance, so without a live service no video is available and showing does nothing.
 */
#include "services/ad_service.h"

#include "core/wait.h"
#include "platform/scene/log.h"
#include "platform/sdk/sdk.h"
#include "services/analytics_service.h"

namespace {
// The ad account's key: a setting of the build, not a secret of the game (the desktop network
// ignores it).
constexpr const char* kAccountKey = "zentrilo-desktop-house-videos";
}  // namespace

void AdService::Awake() {
  if (!Instance) Instance = this;
}

void AdService::Start() { Init(); }

void AdService::OnDestroy() {
  zen::Sdk::ads().rewardedVideoEvent.Remove(connection_);
  if (Instance.get() == this) Instance = nullptr;
}

void AdService::Init() {
  if (!enable) return;
  if (debugCanvas) debugCanvas->SetActive(debug);
  rewardedAdUnitId = androidRewardedId;
  AnalyticsService::Technical("ad_sdk_loaded");
  zen::AdsSdk& sdk = zen::Sdk::ads();
  sdk.SetAccountKey(kAccountKey);
  sdk.Initialize();
  // Registered once: a second Init must not double every reload and every callback.
  sdk.rewardedVideoEvent.Remove(connection_);
  connection_ = sdk.rewardedVideoEvent.Add(this, &AdService::OnAdEvent);
  RequestRewardedVideo();
}

void AdService::RequestRewardedVideo() {
  if (rewardedAdUnitId.empty()) return;
  zen::Sdk::ads().LoadRewardedVideo(rewardedAdUnitId);
}

zen::Routine AdService::Reload() {
  co_await zen::WaitForSeconds(RELOAD_DELAY);
  RequestRewardedVideo();
}

bool AdService::IsVideoAvailable() {
  AdService* s = Instance.get();
  return s && s->enable && !s->rewardedAdUnitId.empty() &&
         zen::Sdk::ads().IsRewardedVideoReady(s->rewardedAdUnitId);
}

// The availability check also proves Instance is set, so s needs no test of its own. The callback
// is stored before the SDK call so that an event raised during that call already finds it.
void AdService::ShowVideoAd(Rewarded callback) {
  if (!IsVideoAvailable()) return;
  AdService* s = Instance.get();
  s->isRewarded = std::move(callback);
  s->videoAdStarted = true;
  zen::Sdk::ads().ShowRewardedVideo(s->rewardedAdUnitId);
}

// The field is emptied before the call, so a callback that shows another video can store a new
// callback without it being wiped here.
void AdService::InvokeCallback(bool rewarded) {
  Rewarded cb = std::move(isRewarded);
  isRewarded = nullptr;
  if (cb) cb(rewarded);
}

void AdService::OnAdEvent(const zen::AdEvent& e) {
  switch (e.type) {
    case zen::AdEventType::FailedToLoad:
      ++failedLoads_;
      StartCoroutine(Reload());
      break;
    case zen::AdEventType::FailedToDisplay:
      zen::Log::Warning("ads: the rewarded video could not be shown (error " + std::to_string(e.errorCode) +
                        ")");
      RequestRewardedVideo();
      InvokeCallback(false);
      break;
    case zen::AdEventType::Hidden:
      // The callback stays in place, so a reward event that arrives after the video is hidden
      // still reaches it.
      RequestRewardedVideo();
      break;
    case zen::AdEventType::RewardReceived:
      InvokeCallback(true);
      break;
    case zen::AdEventType::Loaded:
    case zen::AdEventType::Displayed:
    case zen::AdEventType::Clicked:
      break;
  }
}
