/*
 * Plays an ad network by raising events synchronously, inside the load or show call, with the
 * outcome chosen by public fields.
 */
#include "platform/sdk/test_ads_sdk.h"

namespace zen {

void TestAdsSdk::LoadRewardedVideo(std::string_view unitId) {
  ++loadCount;
  lastUnitId = std::string(unitId);
  if (loadSucceeds) {
    // Set before the event, so a Loaded handler can show the video at once. A failed load leaves
    // ready_ as it was.
    ready_ = true;
    rewardedVideoEvent.Invoke({AdEventType::Loaded, lastUnitId});
  } else {
    rewardedVideoEvent.Invoke({AdEventType::FailedToLoad, lastUnitId, 3});
  }
}

void TestAdsSdk::ShowRewardedVideo(std::string_view unitId) {
  ++showCount;
  lastUnitId = std::string(unitId);
  if (!ready_) {
    rewardedVideoEvent.Invoke({AdEventType::FailedToDisplay, lastUnitId, 1});
    return;
  }
  // Used up before any event goes out; a handler that loads again keeps its new readiness.
  ready_ = false;
  rewardedVideoEvent.Invoke({AdEventType::Displayed, lastUnitId});
  Finish(showOutcome);
}

void TestAdsSdk::Finish(ShowOutcome outcome) {
  switch (outcome) {
    case ShowOutcome::Rewarded:
      // The reward comes before Hidden, the last event of a rewarded show.
      rewardedVideoEvent.Invoke({AdEventType::RewardReceived, lastUnitId});
      rewardedVideoEvent.Invoke({AdEventType::Hidden, lastUnitId});
      break;
    case ShowOutcome::ClosedEarly:
      rewardedVideoEvent.Invoke({AdEventType::Hidden, lastUnitId});
      break;
    case ShowOutcome::FailedToDisplay:
      rewardedVideoEvent.Invoke({AdEventType::FailedToDisplay, lastUnitId, 2});
      break;
    case ShowOutcome::Pending:
      break;
  }
}

}  // namespace zen
