// The record of reported analytics events, kept in the settings file beside the settings: one row
// per event (time, channel, name, parameters as JSON). Every append is in the file when it returns,
// so an event survives the game being killed right after it. Nothing here leaves the machine.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zen {

struct LoggedEvent {
  int64_t id = 0;
  /// UTC, "2026-12-25T02:01:02.123Z".
  std::string time;
  /// "metrics" or "social".
  std::string channel;
  std::string name;
  /// A JSON object ("{}" for an event without parameters).
  std::string params;
};

class EventLog {
 public:
  /// Appends one event to the open settings store; false (after a log line) when it was not kept.
  static bool Append(const std::string& channel, const std::string& name, const std::string& paramsJson);
  /// The last `count` events, oldest first (every event when count < 0).
  static std::vector<LoggedEvent> Last(int count);
};

/// The local leaderboard and achievements of the desktop's social service, in the settings file.
class LocalSocialRecords {
 public:
  struct Score {
    int64_t score = 0;
    std::string time;
  };
  struct Achievement {
    std::string id;
    double percent = 0;
    std::string time;
  };
  /// Adds a score to a board; false when it was not kept.
  static bool AddScore(const std::string& board, int64_t score);
  /// The best `count` scores of a board, best first.
  static std::vector<Score> Top(const std::string& board, int count);
  /// Raises an achievement's progress (never lowers it); false when it was not kept.
  static bool SetProgress(const std::string& id, double percent);
  static std::vector<Achievement> Achievements();
};

/// `zentrilo analytics list [--last N]`: prints the recorded events, oldest first, one a line
/// (time TAB channel TAB name TAB params). 0 done, 1 the store could not be read, 2 a usage error.
int RunAnalyticsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zen
