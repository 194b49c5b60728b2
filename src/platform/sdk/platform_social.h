// PlatformSocial: the platform's social service (sign-in, one leaderboard, achievements), and the
// desktop implementation: there is no such service, so the player is never signed in and every
// call reports failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace zen {

class PlatformSocial {
 public:
  using Done = std::function<void(bool success)>;
  virtual ~PlatformSocial() = default;
  virtual bool isAuthenticated() const = 0;
  /// Signs the local player in; `done` runs on the main thread.
  virtual void Authenticate(Done done) = 0;
  virtual void ReportScore(int64_t score, std::string_view leaderboardId, Done done = {}) = 0;
  /// Progress in percent (100 unlocks).
  virtual void ReportProgress(std::string_view achievementId, double percent, Done done = {}) = 0;
  /// Opens the platform's own view; false when it cannot.
  virtual bool ShowLeaderboardUI() = 0;
  virtual bool ShowAchievementsUI() = 0;
};

class DesktopPlatformSocial : public PlatformSocial {
 public:
  bool isAuthenticated() const override { return false; }
  void Authenticate(Done done) override;
  void ReportScore(int64_t score, std::string_view leaderboardId, Done done = {}) override;
  void ReportProgress(std::string_view achievementId, double percent, Done done = {}) override;
  bool ShowLeaderboardUI() override { return false; }
  bool ShowAchievementsUI() override { return false; }
  int authenticateCount() const { return authenticateCount_; }

 private:
  int authenticateCount_ = 0;
};

}  // namespace zen
