#include "platform/sdk/platform_social.h"

#include "platform/scene/log.h"

namespace zen {

void DesktopPlatformSocial::Authenticate(Done done) {
  ++authenticateCount_;
  Log::Info("social: no platform social service here; sign-in failed");
  if (done) done(false);
}

void DesktopPlatformSocial::ReportScore(int64_t, std::string_view, Done done) {
  if (done) done(false);
}

void DesktopPlatformSocial::ReportProgress(std::string_view, double, Done done) {
  if (done) done(false);
}

}  // namespace zen
