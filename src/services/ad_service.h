// Rewarded videos: keeps one video loaded from the ad network (retrying every 2 s after a failed
// load), answers whether one is ready, shows it and tells the caller once whether the reward was
// earned. The calling screens decide the reward and report availability themselves.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/sdk/ads_sdk.h"

/// One per scene.
class AdService : public zen::Behaviour {
 public:
  using Rewarded = std::function<void(bool)>;
  /// Taken at creation when empty (or its holder is gone).
  static inline zen::Ref<AdService> Instance;
  /// Seconds between a failed load and the next attempt.
  static constexpr float RELOAD_DELAY = 2.f;

  /// Master switch: when false nothing loads and no video is ever available.
  bool enable = true;
  bool debug = false;
  zen::Ref<zen::GameObject> debugCanvas;
  /// Rewarded ad unit of the build.
  std::string androidRewardedId = "zentrilo_rewarded";
  /// The unit in use; copied from androidRewardedId by Init.
  std::string rewardedAdUnitId;
  /// The caller's callback for the video being shown; cleared once invoked.
  Rewarded isRewarded;
  bool videoAdStarted = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Initialises the ad network and loads a video.
  void Init();
  /// A video is ready for the unit in use.
  static bool IsVideoAvailable();
  /// Shows the ready video; `callback` gets true for an earned reward, false for a display failure
  /// and nothing when the video is closed early. Without a ready video nothing happens at all.
  static void ShowVideoAd(Rewarded callback);

  /// Failed loads so far in this scene (for the automation state).
  int failedLoads() const { return failedLoads_; }

 private:
  void OnAdEvent(const zen::AdEvent& e);
  void RequestRewardedVideo();
  zen::Routine Reload();
  void InvokeCallback(bool rewarded);

  zen::Connection connection_;
  int failedLoads_ = 0;
};
