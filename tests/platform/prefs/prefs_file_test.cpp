// The settings file on disk: it persists, survives a killed writer, and a damaged one is set aside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "platform/prefs/internal/store_probe.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"
#include "platform/scene/log.h"

namespace zen {
namespace {

using test::AsUnprivilegedUser;
using test::GiveToUnprivilegedUser;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Runs SQL with SQLite directly, outside the store, so the file is judged by SQLite and not by us.
std::string RawQuery(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    result = std::string("open failed: ") + sqlite3_errmsg(db);
  } else {
    char* error = nullptr;
    auto collect = [](void* out, int, char** values, char**) {
      *static_cast<std::string*>(out) += values[0] ? values[0] : "NULL";
      return 0;
    };
    if (sqlite3_exec(db, sql.c_str(), collect, &result, &error) != SQLITE_OK) {
      result = std::string("error: ") + (error ? error : "?");
      sqlite3_free(error);
    }
  }
  sqlite3_close(db);
  return result;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Set-aside settings files, without the WAL and shared-memory files that travel with them.
std::vector<std::string> DamagedNames(const TempDir& dir) {
  std::vector<std::string> names;
  for (const std::string& name : dir.Names()) {
    if (name.rfind("settings.db.damaged-", 0) == 0 && !EndsWith(name, "-wal") && !EndsWith(name, "-shm")) {
      names.push_back(name);
    }
  }
  return names;
}

// Log lines are read from the log's ring; echoing them would only clutter the test output.
class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::Close();
    Log::SetEcho(false);
    Log::Clear();
  }
  void TearDown() override {
    Prefs::Close();
    Log::SetEcho(true);
  }
};
using PrefsDurability = PrefsFile;

TEST_F(PrefsFile, ValuesPersistAcrossCloseAndReopenInANewDirectory) {
  TempDir root;
  const std::string dir = root.File("nested/data");
  ASSERT_TRUE(Prefs::Open(dir));
  EXPECT_EQ(Prefs::Path(), dir + "/settings.db");
  Prefs::SetInt("level", 12);
  Prefs::SetFloat("volume", 0.35f);
  Prefs::SetString("name", "Zen");
  Prefs::SetInt("gone", 1);
  Prefs::DeleteKey("gone");
  Prefs::Close();

  // Another store in between must not leak into the first one.
  TempDir other;
  ASSERT_TRUE(Prefs::Open(other.path()));
  EXPECT_FALSE(Prefs::HasKey("level"));
  Prefs::SetInt("level", 99);
  Prefs::Close();

  ASSERT_TRUE(Prefs::Open(dir));
  EXPECT_EQ(Prefs::GetInt("level"), 12);
  EXPECT_EQ(Prefs::GetFloat("volume"), 0.35f);
  EXPECT_EQ(Prefs::GetString("name"), "Zen");
  EXPECT_FALSE(Prefs::HasKey("gone"));
  Prefs::Close();
  EXPECT_TRUE(Log::Lines().empty()) << "a healthy file opens without complaint: " << Log::Lines()[0].text;
  EXPECT_EQ(RawQuery(dir + "/settings.db", "PRAGMA journal_mode"), "wal");
}

// A writer is killed while writing in a loop; every write it acknowledged must be in the file, and the
// file must pass SQLite's integrity check. Several rounds on the same file kill it at different depths.
TEST_F(PrefsDurability, AcknowledgedWritesSurviveSigkill) {
  TempDir dir;
  const std::string path = dir.File("settings.db");
  ASSERT_FALSE(Prefs::IsOpen()) << "the child must not inherit an open connection";
  int acknowledged = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      if (!Prefs::Open(dir.path())) _exit(3);
      for (int i = acknowledged;; ++i) {
        if (!Prefs::SetInt("k" + std::to_string(i), i) || !Prefs::SetInt("last", i)) _exit(4);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(5);
      }
    }
    close(fds[1]);
    const int killAt = acknowledged + 150 + 97 * round;
    int last = acknowledged - 1, value = 0;
    while (last < killAt && read(fds[0], &value, sizeof value) == sizeof value) last = value;
    kill(pid, SIGKILL);
    // Acknowledgements sent before the kill are still in the pipe.
    while (read(fds[0], &value, sizeof value) == sizeof value) last = value;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped on its own, exit code " << WEXITSTATUS(status);
    ASSERT_GE(last, killAt);

    EXPECT_EQ(RawQuery(path, "PRAGMA integrity_check"), "ok");
    ASSERT_TRUE(Prefs::Open(dir.path()));
    EXPECT_TRUE(Log::Lines().empty());
    EXPECT_TRUE(DamagedNames(dir).empty());
    int missing = 0;
    for (int i = 0; i <= last; ++i) missing += Prefs::GetInt("k" + std::to_string(i), -1) != i;
    EXPECT_EQ(missing, 0) << "of " << last + 1 << " acknowledged keys";
    EXPECT_GE(Prefs::GetInt("last", -1), last);
    Prefs::Close();
    acknowledged = last + 1;
  }
}

// A killed writer cannot tell synchronous=OFF from NORMAL, since the system still writes the pages it was
// given; only the store's own connection shows the level its commits are made with.
TEST_F(PrefsDurability, TheStoreCommitsThroughTheWalWithSynchronousNormal) {
  TempDir dir;
  ASSERT_TRUE(Prefs::Open(dir.path()));
  EXPECT_EQ(prefs_internal::StorePragma("journal_mode"), "wal");
  EXPECT_EQ(prefs_internal::StorePragma("synchronous"), "1") << "1 is NORMAL";
}

// A store with enough rows to span many pages, closed so the WAL is folded into the main file.
void WriteHealthyStore(const TempDir& dir) {
  Prefs::Open(dir.path());
  for (int i = 0; i < 300; ++i) Prefs::SetString("key" + std::to_string(i), std::string(200, 'v'));
  Prefs::Close();
}

struct DamageCase {
  const char* name;
  std::function<void(const TempDir& dir)> damage;
};

// Whatever is wrong with the file, the store moves it aside under a new name, says so in exactly one log line
// naming that file, and carries on with a fresh, working file.
TEST_F(PrefsFile, DamagedFileIsSetAsideWithOneLogLineAndAFreshStoreIsUsed) {
  const DamageCase cases[] = {
      {"garbage",
       [](const TempDir& dir) {
         std::string garbage;
         for (int i = 0; i < 200; ++i) garbage += "this is not a database ";
         WriteBytes(dir.File("settings.db"), garbage);
       }},
      {"overwritten page",
       [](const TempDir& dir) {
         WriteHealthyStore(dir);
         std::string bytes = ReadBytes(dir.File("settings.db"));
         ASSERT_GT(bytes.size(), 4u * 4096);
         std::fill(bytes.begin() + 2 * 4096, bytes.begin() + 3 * 4096, '\xab');
         WriteBytes(dir.File("settings.db"), bytes);
       }},
      {"truncated",
       [](const TempDir& dir) {
         WriteHealthyStore(dir);
         std::filesystem::resize_file(dir.File("settings.db"), 3 * 4096);
       }},
      {"settings table of another shape",
       [](const TempDir& dir) {
         WriteBytes(dir.File("settings.db"), "");
         EXPECT_EQ(RawQuery(dir.File("settings.db"), "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT)"),
                   "");
       }},
      {"settings table not strict",
       [](const TempDir& dir) {
         WriteBytes(dir.File("settings.db"), "");
         EXPECT_EQ(RawQuery(dir.File("settings.db"),
                            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                            "value ANY NOT NULL) WITHOUT ROWID"),
                   "");
       }},
      {"some other database",
       [](const TempDir& dir) {
         WriteBytes(dir.File("settings.db"), "");
         EXPECT_EQ(RawQuery(dir.File("settings.db"), "CREATE TABLE scores(x); INSERT INTO scores VALUES(1)"),
                   "");
       }},
      {"a directory in its place",
       [](const TempDir& dir) {
         std::filesystem::create_directory(dir.File("settings.db"));
         WriteBytes(dir.File("settings.db/inside"), "x");
       }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.damage(dir);
    const std::string path = dir.File("settings.db");
    const bool isFile = std::filesystem::is_regular_file(path);
    const std::string original = isFile ? ReadBytes(path) : "";

    Log::Clear();
    ASSERT_TRUE(Prefs::Open(dir.path()));
    const std::vector<LogLine> log = Log::Lines();
    EXPECT_TRUE(Prefs::All().empty());

    const std::vector<std::string> damaged = DamagedNames(dir);
    ASSERT_EQ(damaged.size(), 1u);
    const std::string aside = dir.File(damaged[0]);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, LogLevel::Warning);
    EXPECT_NE(log[0].text.find(aside), std::string::npos)
        << "the log line names the moved file: " << log[0].text;
    if (isFile) {
      EXPECT_TRUE(ReadBytes(aside) == original) << "the file is moved, not rewritten";
    } else {
      EXPECT_EQ(ReadBytes(aside + "/inside"), "x");
    }

    ASSERT_TRUE(Prefs::SetInt("fresh", 1));
    Prefs::Close();
    Log::Clear();
    ASSERT_TRUE(Prefs::Open(dir.path()));
    EXPECT_TRUE(Log::Lines().empty()) << "the fresh file is healthy";
    EXPECT_EQ(Prefs::GetInt("fresh"), 1);
    EXPECT_EQ(DamagedNames(dir), damaged);
    Prefs::Close();
  }
}

// A stale WAL left beside the fresh file would be replayed into it, so it moves with the damaged file.
TEST_F(PrefsFile, CompanionFilesMoveWithTheDamagedFile) {
  TempDir dir;
  WriteBytes(dir.File("settings.db"), std::string(8192, 'g'));
  WriteBytes(dir.File("settings.db-wal"), "stale wal");
  WriteBytes(dir.File("settings.db-shm"), "stale shm");
  ASSERT_TRUE(Prefs::Open(dir.path()));
  Prefs::SetInt("fresh", 1);
  Prefs::Close();

  const std::vector<std::string> damaged = DamagedNames(dir);
  ASSERT_EQ(damaged.size(), 1u);
  const std::string aside = dir.File(damaged[0]);
  EXPECT_EQ(ReadBytes(aside + "-wal"), "stale wal");
  EXPECT_EQ(ReadBytes(aside + "-shm"), "stale shm");
  EXPECT_EQ(RawQuery(dir.File("settings.db"), "SELECT count(*) FROM prefs"), "1");
}

// Every file in the directory with the size and a hash of its bytes, to show that nothing was created,
// moved or changed. The shared-memory index is named but not compared: readers write read marks into it.
std::map<std::string, std::string> Contents(const TempDir& dir) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : dir.Names()) {
    if (EndsWith(name, "-shm")) {
      contents[name] = "";
      continue;
    }
    const std::string bytes = ReadBytes(dir.File(name));
    contents[name] =
        std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
  }
  return contents;
}

// Level_key 7 and name "Zen" in a closed store, or, with `killed`, left in the WAL of a writer that died.
void WriteProgress(const TempDir& dir, bool killed) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    bool ok = Prefs::Open(dir.path()) && Prefs::SetInt("Level_key", 7) && Prefs::SetString("name", "Zen");
    if (killed) _exit(ok ? 0 : 1);
    Prefs::Close();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(std::filesystem::exists(dir.File("settings.db-wal")), killed);
}

struct ReadOnlyCase {
  const char* name;
  bool killedWriter;
  mode_t fileMode, dirMode;
};

// A store the player cannot write (a read-only file or data directory) is read as it is: its values come
// back, writes fail with one log line however many there are, and nothing in the directory is created,
// moved or changed. The session sees its own changes, so the game plays on.
TEST_F(PrefsFile, AReadOnlyStoreIsReadAndNeverSetAside) {
  const ReadOnlyCase cases[] = {
      {"read-only file", false, 0444, 0755},
      {"read-only directory", false, 0644, 0555},
      {"read-only file and directory", false, 0444, 0555},
      {"read-only directory after a killed writer", true, 0644, 0555},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteProgress(dir, c.killedWriter);
    GiveToUnprivilegedUser(dir.path());
    ASSERT_EQ(chmod(dir.File("settings.db").c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), c.dirMode), 0);
    const auto before = Contents(dir);

    const int child = AsUnprivilegedUser([&] {
      Log::Clear();
      ASSERT_TRUE(Prefs::Open(dir.path()));
      EXPECT_TRUE(Prefs::IsReadOnly());
      EXPECT_EQ(Prefs::Path(), dir.File("settings.db"));
      EXPECT_EQ(Prefs::GetInt("Level_key"), 7);
      EXPECT_EQ(Prefs::GetString("name"), "Zen");
      const std::vector<LogLine> opened = Log::Lines();
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0].level, LogLevel::Warning);
      EXPECT_NE(opened[0].text.find("read-only"), std::string::npos) << opened[0].text;

      Log::Clear();
      int accepted = 0;
      for (int level = 8; level < 40; ++level) accepted += Prefs::SetInt("Level_key", level);
      EXPECT_EQ(accepted, 0);
      EXPECT_FALSE(Prefs::DeleteKey("name"));
      EXPECT_FALSE(Prefs::DeleteAll());
      const std::vector<LogLine> writes = Log::Lines();
      ASSERT_EQ(writes.size(), 1u) << "one line, not one per write";
      EXPECT_EQ(writes[0].level, LogLevel::Error);
      EXPECT_NE(writes[0].text.find(dir.File("settings.db")), std::string::npos) << writes[0].text;
      Prefs::SetInt("Level_key", 8);
      EXPECT_EQ(Prefs::GetInt("Level_key"), 8) << "this session sees its own changes";
      Prefs::Close();
    });
    EXPECT_EQ(child, 0) << "see the failures of the unprivileged child above";
    EXPECT_EQ(Contents(dir), before);

    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.File("settings.db").c_str(), 0644), 0);
    Log::Clear();
    ASSERT_TRUE(Prefs::Open(dir.path()));
    EXPECT_FALSE(Prefs::IsReadOnly());
    EXPECT_EQ(Prefs::GetInt("Level_key"), 7) << "nothing the read-only session did was kept";
    EXPECT_TRUE(Prefs::SetInt("Level_key", 9)) << "writable again, the store takes writes";
    EXPECT_TRUE(Log::Lines().empty());
    Prefs::Close();
  }
}

// A store that cannot be read at all (no read permission, a lock held by another program) is neither
// taken for damaged and moved aside nor for an empty one: Open says why, and the file stays as it was.
TEST_F(PrefsFile, AnUnreadableOrLockedStoreIsReportedAndLeftAlone) {
  {
    SCOPED_TRACE("no read permission");
    TempDir dir;
    WriteProgress(dir, false);
    GiveToUnprivilegedUser(dir.path());
    ASSERT_EQ(chmod(dir.File("settings.db").c_str(), 0), 0);
    const auto before = Contents(dir);
    const int child = AsUnprivilegedUser([&] {
      EXPECT_FALSE(Prefs::Open(dir.path()));
      EXPECT_EQ(Prefs::Path(), "");
      EXPECT_NE(Prefs::OpenFailure().find("cannot be read"), std::string::npos) << Prefs::OpenFailure();
      Prefs::Close();
    });
    EXPECT_EQ(child, 0) << "see the failures of the unprivileged child above";
    EXPECT_EQ(Contents(dir), before);
  }
  {
    SCOPED_TRACE("locked by another program");
    TempDir dir;
    WriteProgress(dir, false);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("settings.db").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "UPDATE prefs SET value = 8 WHERE key = 'Level_key'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(Prefs::Open(dir.path()));
    EXPECT_NE(Prefs::OpenFailure().find("locked"), std::string::npos) << Prefs::OpenFailure();
    EXPECT_TRUE(DamagedNames(dir).empty());
    Prefs::Close();
    sqlite3_close(holder);  // rolls the update back
    ASSERT_TRUE(Prefs::Open(dir.path()));
    EXPECT_EQ(Prefs::OpenFailure(), "");
    EXPECT_EQ(Prefs::GetInt("Level_key"), 7);
  }
}

}  // namespace
}  // namespace zen
