// PlatformSocial: the platform's social service (sign-in, one leaderboard, achievements), and the
// desktop implementation, which keeps the leaderboard and achievements on this machine.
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

/// The desktop's social service: the player signs in locally at once; scores and achievements
/// are kept in the settings file; the leaderboard and achievements views are the game's own panel
/// (`showView`, installed by the game scene).
class DesktopPlatformSocial : public PlatformSocial {
 public:
  enum class View { Leaderboard, Achievements };
  bool isAuthenticated() const override { return signedIn_; }
  void Authenticate(Done done) override;
  void ReportScore(int64_t score, std::string_view leaderboardId, Done done = {}) override;
  void ReportProgress(std::string_view achievementId, double percent, Done done = {}) override;
  bool ShowLeaderboardUI() override { return showView && showView(View::Leaderboard); }
  bool ShowAchievementsUI() override { return showView && showView(View::Achievements); }
  int authenticateCount() const { return authenticateCount_; }
  /// Signs the player out (tests; the next Authenticate signs in again).
  void SignOut() { signedIn_ = false; }

  std::function<bool(View)> showView;

 private:
  int authenticateCount_ = 0;
  bool signedIn_ = false;
};

}  // namespace zen
