/*
 * Signs in without asking and passes scores and achievement progress to LocalSocialRecords. Each
 * done callback, if given, runs before the call returns.
 */
#include "platform/sdk/platform_social.h"

#include <string>

#include "platform/prefs/event_log.h"
#include "platform/scene/log.h"

namespace zen {

void DesktopPlatformSocial::Authenticate(Done done) {
  ++authenticateCount_;
  if (!signedIn_)
    Log::Info("social: signed in locally; the leaderboard and achievements stay on this machine");
  signedIn_ = true;
  if (done) done(true);
}

void DesktopPlatformSocial::ReportScore(int64_t score, std::string_view leaderboardId, Done done) {
  // Signed out, the && stops before AddScore: the score is not kept for later, and done gets
  // false.
  bool ok = signedIn_ && LocalSocialRecords::AddScore(std::string(leaderboardId), score);
  if (done) done(ok);
}

void DesktopPlatformSocial::ReportProgress(std::string_view achievementId, double percent, Done done) {
  bool ok = signedIn_ && LocalSocialRecords::SetProgress(std::string(achievementId), percent);
  if (done) done(ok);
}

}  // namespace zen
