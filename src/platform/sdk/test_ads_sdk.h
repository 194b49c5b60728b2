// TestAdsSdk: an ad network for tests, driven by the test: it can be made ready, made to fail
// loads, and told how the next shown video ends.
#pragma once

#include "platform/sdk/ads_sdk.h"

namespace zen {

class TestAdsSdk : public AdsSdk {
 public:
  /// How a shown video ends.
  enum class ShowOutcome { Rewarded, ClosedEarly, FailedToDisplay, Pending };

  void SetAccountKey(std::string_view key) override { accountKey = std::string(key); }
  void Initialize() override { initialized_ = true; }
  bool isInitialized() const override { return initialized_; }
  /// Loaded (and ready) when loadSucceeds, else FailedToLoad with code 3 (no fill).
  void LoadRewardedVideo(std::string_view unitId) override;
  bool IsRewardedVideoReady(std::string_view unitId) const override { return ready_; }
  /// When ready: Displayed, then the events of `showOutcome` (Pending: nothing more until the
  /// test calls Finish). A shown video is used up. When not ready: FailedToDisplay.
  void ShowRewardedVideo(std::string_view unitId) override;

  void SetReady(bool ready) { ready_ = ready; }
  /// Ends a Pending show as `outcome`.
  void Finish(ShowOutcome outcome);

  bool loadSucceeds = true;
  ShowOutcome showOutcome = ShowOutcome::Rewarded;
  std::string accountKey;
  std::string lastUnitId;
  int loadCount = 0;
  int showCount = 0;

 private:
  bool ready_ = false;
  bool initialized_ = false;
};

}  // namespace zen
