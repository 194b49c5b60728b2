// AdsSdk: the rewarded-video ad network as the game's ad service uses it, and the desktop
// implementation: no ad network exists there, so no video is ever ready and showing one fails.
#pragma once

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

class DesktopAdsSdk : public AdsSdk {
 public:
  /// Error code of every failure here: there is no ad network on the desktop.
  static constexpr int NO_AD_NETWORK = -1;

  void SetAccountKey(std::string_view key) override {}
  void Initialize() override;
  bool isInitialized() const override { return initialized_; }
  /// Fails at once with FailedToLoad.
  void LoadRewardedVideo(std::string_view unitId) override;
  bool IsRewardedVideoReady(std::string_view unitId) const override { return false; }
  /// Fails at once with FailedToDisplay.
  void ShowRewardedVideo(std::string_view unitId) override;

 private:
  bool initialized_ = false;
};

}  // namespace zen
