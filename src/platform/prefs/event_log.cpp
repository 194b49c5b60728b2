/*
 * Stores analytics events, leaderboard scores and achievement progress in the open settings
 * database and prints the events for a command line. Each operation asks for the current
 * connection anew, creates its tables if they are absent, then runs one prepared statement with
 * bound values. The event functions handle their statements themselves, while the social records
 * share Run. Failures are logged through one common counter and reach the caller as false or as a
 * shorter list.
 */
#include "platform/prefs/event_log.h"

#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <ostream>

#include "platform/prefs/internal/current_db.h"
#include "platform/scene/log.h"

namespace zen {
namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS analytics(id INTEGER PRIMARY KEY, time TEXT NOT NULL, channel TEXT NOT NULL, "
    "name TEXT NOT NULL, params TEXT NOT NULL) STRICT";

// A store that keeps failing must not flood the log once per event.
int g_errorsLogged = 0;

// Logs the first eight failures of the process, events and social records together. The text comes
// from the connection's latest error, so call this before another SQLite call on that connection
// can replace it.
void LogError(sqlite3* db, const char* what) {
  if (g_errorsLogged >= 8) return;
  ++g_errorsLogged;
  Log::Error(std::string("analytics: could not ") + what + ": " +
             (db ? sqlite3_errmsg(db) : "no settings store"));
}

// The fields are zero-padded to a fixed width, so sorting the text sorts by time, which
// Achievements relies on. A clock before 1970 would give a negative remainder, hence the clamp to
// 0.
std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];  // room for any int the format could print
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms < 0 ? 0 : ms);
  return buf;
}

sqlite3* Db() {
  sqlite3* db = prefs_internal::CurrentDb();
  if (db && sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr) != SQLITE_OK) {
    LogError(db, "create the analytics table");
    return nullptr;
  }
  return db;
}

// SQLITE_TRANSIENT makes SQLite copy the text. The copy is needed because the UtcNow() string
// bound inside a Run callback is gone before Run steps the statement. Parameters count from 1,
// unlike the result columns in Column.
bool Bind(sqlite3_stmt* s, int i, const std::string& v) {
  return sqlite3_bind_text64(s, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

// The byte count is asked for after the text, so it matches the UTF-8 form and keeps embedded
// NULs. NULL becomes an empty string.
std::string Column(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(s, i)))
           : std::string();
}

}  // namespace

bool EventLog::Append(const std::string& channel, const std::string& name, const std::string& paramsJson) {
  sqlite3* db = Db();
  if (!db) {
    LogError(nullptr, "record an event");
    return false;
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO analytics(time, channel, name, params) VALUES(?1, ?2, ?3, ?4)", -1,
                         &s, nullptr) != SQLITE_OK) {
    LogError(db, "record an event");
    return false;
  }
  // The chain stops at the first failed bind, so a half-bound row is never inserted. SQLite
  // assigns the id that is left out here.
  bool ok = Bind(s, 1, UtcNow()) && Bind(s, 2, channel) && Bind(s, 3, name) && Bind(s, 4, paramsJson) &&
            sqlite3_step(s) == SQLITE_DONE;
  if (!ok) LogError(db, "record an event");
  sqlite3_finalize(s);
  return ok;
}

// The inner query picks the newest rows and the outer one turns them round: with ids 1 to 5 and a
// count of 2 it picks 5 and 4, then returns 4 and 5. If reading fails midway, the rows read so far
// are returned.
std::vector<LoggedEvent> EventLog::Last(int count) {
  std::vector<LoggedEvent> out;
  sqlite3* db = Db();
  if (!db) return out;
  sqlite3_stmt* s = nullptr;
  const char* sql =
      "SELECT id, time, channel, name, params FROM (SELECT * FROM analytics ORDER BY id DESC LIMIT ?1) ORDER "
      "BY id";
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    LogError(db, "read the events");
    return out;
  }
  // SQLite takes a negative LIMIT as no limit; 0 returns nothing.
  sqlite3_bind_int64(s, 1, count < 0 ? -1 : count);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    out.push_back({sqlite3_column_int64(s, 0), Column(s, 1), Column(s, 2), Column(s, 3), Column(s, 4)});
  if (rc != SQLITE_DONE) LogError(db, "read the events");
  sqlite3_finalize(s);
  return out;
}

namespace {

// One sqlite3_exec call runs both statements. A board may hold many scores, but an achievement has
// one row per id, which the ON CONFLICT(id) in SetProgress depends on.
constexpr const char* kSocialTables =
    "CREATE TABLE IF NOT EXISTS leaderboard(id INTEGER PRIMARY KEY, board TEXT NOT NULL, score INTEGER NOT "
    "NULL, "
    "time TEXT NOT NULL) STRICT;"
    "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY NOT NULL, percent REAL NOT NULL, time TEXT "
    "NOT NULL) "
    "STRICT";

sqlite3* SocialDb() {
  sqlite3* db = prefs_internal::CurrentDb();
  if (db && sqlite3_exec(db, kSocialTables, nullptr, nullptr, nullptr) != SQLITE_OK) {
    LogError(db, "create the leaderboard tables");
    return nullptr;
  }
  return db;
}

// Runs one statement with text/int/real bindings; `row` sees each result row.
template <class Bindings, class Row>
bool Run(const char* sql, Bindings bind, Row row) {
  sqlite3* db = SocialDb();
  if (!db) return false;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    LogError(db, "use the leaderboard");
    return false;
  }
  bool ok = bind(s);
  int rc = SQLITE_DONE;
  while (ok && (rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
  // Success needs both the binding and a run to the end. After an error midway the result is
  // false, though `row` has already seen the earlier rows.
  ok = ok && rc == SQLITE_DONE;
  if (!ok) LogError(db, "use the leaderboard");
  sqlite3_finalize(s);
  return ok;
}

}  // namespace

bool LocalSocialRecords::AddScore(const std::string& board, int64_t score) {
  return Run(
      "INSERT INTO leaderboard(board, score, time) VALUES(?1, ?2, ?3)",
      [&](sqlite3_stmt* s) {
        return Bind(s, 1, board) && sqlite3_bind_int64(s, 2, score) == SQLITE_OK && Bind(s, 3, UtcNow());
      },
      [](sqlite3_stmt*) {});
}

// Equal scores rank by id, so the one added first comes first. A negative count returns the whole
// board.
std::vector<LocalSocialRecords::Score> LocalSocialRecords::Top(const std::string& board, int count) {
  std::vector<Score> out;
  Run(
      "SELECT score, time FROM leaderboard WHERE board = ?1 ORDER BY score DESC, id LIMIT ?2",
      [&](sqlite3_stmt* s) { return Bind(s, 1, board) && sqlite3_bind_int(s, 2, count) == SQLITE_OK; },
      [&](sqlite3_stmt* s) {
        out.push_back({sqlite3_column_int64(s, 0), Column(s, 1)});
      });
  return out;
}

// With 40 stored, reporting 25 changes neither the percentage nor the time and still returns true;
// reporting 60 updates both. The clamp also matters for NaN, which SQLite would bind as NULL and
// the NOT NULL column would refuse.
bool LocalSocialRecords::SetProgress(const std::string& id, double percent) {
  if (!(percent >= 0)) percent = 0;  // NaN included
  if (percent > 100) percent = 100;
  return Run(
      "INSERT INTO achievements(id, percent, time) VALUES(?1, ?2, ?3) ON CONFLICT(id) DO UPDATE SET "
      "percent = max(percent, excluded.percent), time = excluded.time WHERE excluded.percent > percent",
      [&](sqlite3_stmt* s) {
        return Bind(s, 1, id) && sqlite3_bind_double(s, 2, percent) == SQLITE_OK && Bind(s, 3, UtcNow());
      },
      [](sqlite3_stmt*) {});
}

// Ordered by when each achievement last rose, with the id deciding between equal times.
std::vector<LocalSocialRecords::Achievement> LocalSocialRecords::Achievements() {
  std::vector<Achievement> out;
  Run(
      "SELECT id, percent, time FROM achievements ORDER BY time, id", [](sqlite3_stmt*) { return true; },
      [&](sqlite3_stmt* s) {
        out.push_back({Column(s, 0), sqlite3_column_double(s, 1), Column(s, 2)});
      });
  return out;
}

int RunAnalyticsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  constexpr const char* usage =
      "usage: zentrilo analytics list [--last N]\n"
      "  list          every recorded event, oldest first: time<TAB>channel<TAB>name<TAB>params\n"
      "  --last N      only the last N events (1 to 1000000)\n";
  if (args.empty() || args[0] != "list") {
    err << usage;
    return args.size() == 1 && args[0] == "help" ? 0 : 2;
  }
  // Last treats -1 as every event, so it stands for a missing --last. If the option is repeated,
  // the final one wins.
  int last = -1;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--last" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      int n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // from_chars stops at the first character that does not fit, so the end check rejects "10x".
      // The error code catches empty text and overflow, and the range check catches 0 and "-3".
      if (ec != std::errc() || p != v.data() + v.size() || n < 1 || n > 1000000) {
        err << "zentrilo analytics: --last needs a whole number from 1 to 1000000, not '" << v << "'\n";
        return 2;
      }
      last = n;
    } else {
      err << "zentrilo analytics: unexpected '" << args[i] << "'\n" << usage;
      return 2;
    }
  }
  // Last returns an empty list without a store, so this check is what tells a store that is not
  // open from one with no events.
  if (!prefs_internal::CurrentDb()) {
    err << "zentrilo analytics: the settings store could not be opened\n";
    return 1;
  }
  for (const LoggedEvent& e : EventLog::Last(last))
    out << e.time << '\t' << e.channel << '\t' << e.name << '\t' << e.params << '\n';
  return 0;
}

}  // namespace zen
