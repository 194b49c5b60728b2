// Sdk: where the game finds its platform services (haptics, ads, analytics, social service,
// sharing, links). Each starts as the desktop implementation; a platform build or a test replaces it.
#pragma once

#include <memory>

#include "platform/sdk/ads_sdk.h"
#include "platform/sdk/haptics.h"
#include "platform/sdk/metrics_sdk.h"
#include "platform/sdk/open_url.h"
#include "platform/sdk/platform_social.h"
#include "platform/sdk/share_service.h"
#include "platform/sdk/social_analytics_sdk.h"

namespace zen {

class Sdk {
 public:
  static Haptics& haptics();
  static AdsSdk& ads();
  static MetricsSdk& metrics();
  static SocialAnalyticsSdk& socialAnalytics();
  static PlatformSocial& social();
  static ShareService& share();
  static OpenUrl& openUrl();

  /// Each installs `impl` and hands back the one it replaces; nullptr installs the desktop one.
  /// Only between frames: references obtained earlier point at the old implementation.
  static std::unique_ptr<Haptics> SetHaptics(std::unique_ptr<Haptics> impl);
  static std::unique_ptr<AdsSdk> SetAds(std::unique_ptr<AdsSdk> impl);
  static std::unique_ptr<MetricsSdk> SetMetrics(std::unique_ptr<MetricsSdk> impl);
  static std::unique_ptr<SocialAnalyticsSdk> SetSocialAnalytics(std::unique_ptr<SocialAnalyticsSdk> impl);
  static std::unique_ptr<PlatformSocial> SetSocial(std::unique_ptr<PlatformSocial> impl);
  static std::unique_ptr<ShareService> SetShare(std::unique_ptr<ShareService> impl);
  static std::unique_ptr<OpenUrl> SetOpenUrl(std::unique_ptr<OpenUrl> impl);

  /// Fresh desktop implementations everywhere (tests start from this).
  static void ResetToDesktop();
};

}  // namespace zen
