/*
 * Holds one replaceable implementation per service, each in a Slot that owns it. The accessors
 * build the desktop version on first use, while the setters swap the implementation and give the
 * old one to the caller. References from the accessors stay valid only while that implementation
 * lives.
 */
#include "platform/sdk/sdk.h"

namespace zen {

namespace {

template <class Interface, class Desktop>
struct Slot {
  std::unique_ptr<Interface> impl;
  Interface& Get() {
    if (!impl) impl = std::make_unique<Desktop>();
    return *impl;
  }
  // Returns null if the slot was never used or set. Given null, it builds the desktop version at
  // once instead of waiting for Get.
  std::unique_ptr<Interface> Set(std::unique_ptr<Interface> next) {
    std::unique_ptr<Interface> old = std::move(impl);
    impl = next ? std::move(next) : std::make_unique<Desktop>();
    return old;
  }
};

Slot<Haptics, DesktopHaptics> haptics_;
Slot<AdsSdk, DesktopAdsSdk> ads_;
Slot<MetricsSdk, DesktopMetricsSdk> metrics_;
Slot<SocialAnalyticsSdk, DesktopSocialAnalyticsSdk> socialAnalytics_;
Slot<PlatformSocial, DesktopPlatformSocial> social_;
Slot<ShareService, DesktopShareService> share_;
Slot<OpenUrl, DesktopOpenUrl> openUrl_;

}  // namespace

Haptics& Sdk::haptics() { return haptics_.Get(); }
AdsSdk& Sdk::ads() { return ads_.Get(); }
MetricsSdk& Sdk::metrics() { return metrics_.Get(); }
SocialAnalyticsSdk& Sdk::socialAnalytics() { return socialAnalytics_.Get(); }
PlatformSocial& Sdk::social() { return social_.Get(); }
ShareService& Sdk::share() { return share_.Get(); }
OpenUrl& Sdk::openUrl() { return openUrl_.Get(); }

std::unique_ptr<Haptics> Sdk::SetHaptics(std::unique_ptr<Haptics> impl) {
  return haptics_.Set(std::move(impl));
}
std::unique_ptr<AdsSdk> Sdk::SetAds(std::unique_ptr<AdsSdk> impl) { return ads_.Set(std::move(impl)); }
std::unique_ptr<MetricsSdk> Sdk::SetMetrics(std::unique_ptr<MetricsSdk> impl) {
  return metrics_.Set(std::move(impl));
}
std::unique_ptr<SocialAnalyticsSdk> Sdk::SetSocialAnalytics(std::unique_ptr<SocialAnalyticsSdk> impl) {
  return socialAnalytics_.Set(std::move(impl));
}
std::unique_ptr<PlatformSocial> Sdk::SetSocial(std::unique_ptr<PlatformSocial> impl) {
  return social_.Set(std::move(impl));
}
std::unique_ptr<ShareService> Sdk::SetShare(std::unique_ptr<ShareService> impl) {
  return share_.Set(std::move(impl));
}
std::unique_ptr<OpenUrl> Sdk::SetOpenUrl(std::unique_ptr<OpenUrl> impl) {
  return openUrl_.Set(std::move(impl));
}

// The returned old implementations are dropped here and so destroyed. Whatever was installed on
// them goes too: event listeners, playHouseVideo and showView must be set again. The mode fixed by
// DesktopAdsSdk::SetMode is not part of the object and survives.
void Sdk::ResetToDesktop() {
  SetHaptics(nullptr);
  SetAds(nullptr);
  SetMetrics(nullptr);
  SetSocialAnalytics(nullptr);
  SetSocial(nullptr);
  SetShare(nullptr);
  SetOpenUrl(nullptr);
}

}  // namespace zen
