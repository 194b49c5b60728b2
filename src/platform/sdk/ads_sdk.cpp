#include "platform/sdk/ads_sdk.h"

#include "platform/scene/log.h"

namespace zen {

void DesktopAdsSdk::Initialize() {
  if (!initialized_) Log::Info("ads: no ad network on this platform; rewarded videos are never available");
  initialized_ = true;
}

void DesktopAdsSdk::LoadRewardedVideo(std::string_view unitId) {
  rewardedVideoEvent.Invoke({AdEventType::FailedToLoad, std::string(unitId), NO_AD_NETWORK});
}

void DesktopAdsSdk::ShowRewardedVideo(std::string_view unitId) {
  rewardedVideoEvent.Invoke({AdEventType::FailedToDisplay, std::string(unitId), NO_AD_NETWORK});
}

}  // namespace zen
