// AdsSdk: the rewarded-video ad network as the game's ad service uses it, and the desktop
// implementation, which plays a house video of the game's own instead of an ad.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/event.h"

namespace zen {

/// What the ad network reports about a rewarded video.
enum class AdEventType { Loaded, FailedToLoad, Displayed, Clicked, FailedToDisplay, Hidden, RewardReceived };

struct AdEvent {
  AdEventType type;
  std::string unitId;
  /// For FailedToLoad and FailedToDisplay.
  int errorCode = 0;
};

class AdsSdk {
 public:
  virtual ~AdsSdk() = default;
  virtual void SetAccountKey(std::string_view key) = 0;
  virtual void Initialize() = 0;
  virtual bool isInitialized() const = 0;
  /// Starts loading a rewarded video; the answer comes as Loaded or FailedToLoad.
  virtual void LoadRewardedVideo(std::string_view unitId) = 0;
  virtual bool IsRewardedVideoReady(std::string_view unitId) const = 0;
  /// Shows the loaded video. Its outcome arrives as events: RewardReceived when earned,
  /// FailedToDisplay when it could not be shown, Hidden when it closes.
  virtual void ShowRewardedVideo(std::string_view unitId) = 0;

  /// Every ad event, on the main thread (possibly before the call that caused it returns).
  Event<void(const AdEvent&)> rewardedVideoEvent;
};

/// The desktop adapter. No ad network exists there, so it plays a short house video that the game
/// draws itself (`playHouseVideo`); the reward is earned only when the video plays to its end. Its
/// behaviour comes from `SetMode` (the --ads option) or else the setting "ads_mode":
/// "ready" (default): loads succeed; "unavailable": every load fails with no fill (retried by the
/// caller); "fail": a video loads but cannot be shown.
class DesktopAdsSdk : public AdsSdk {
 public:
  enum class Mode { Ready, Unavailable, Fail };
  /// Error code of a load without a video and of a display failure.
  static constexpr int NO_FILL = 3;
  static constexpr int CANNOT_SHOW = 4;
  /// Settings key of the mode.
  static constexpr const char* MODE_KEY = "ads_mode";
  /// Plays the house video; `done(true)` when it played to its end, `done(false)` when closed early.
  using Player = std::function<void(std::function<void(bool completed)> done)>;

  /// Fixes the mode for this run ("ready", "unavailable", "fail"; empty: back to the setting);
  /// false for another word.
  static bool SetMode(std::string_view mode);
  /// The mode now in force.
  static Mode CurrentMode();
  static const char* ToString(Mode m);

  void SetAccountKey(std::string_view key) override {}
  void Initialize() override;
  bool isInitialized() const override { return initialized_; }
  void LoadRewardedVideo(std::string_view unitId) override;
  bool IsRewardedVideoReady(std::string_view unitId) const override { return ready_ && !playing_; }
  void ShowRewardedVideo(std::string_view unitId) override;

  /// Installed by the game scene; without one nothing can be shown.
  Player playHouseVideo;
  bool isPlaying() const { return playing_; }
  int loadCount() const { return loads_; }
  int failedLoadCount() const { return failedLoads_; }

 private:
  bool initialized_ = false;
  bool ready_ = false;
  bool playing_ = false;
  int loads_ = 0;
  int failedLoads_ = 0;
  std::string unit_;
};

}  // namespace zen
