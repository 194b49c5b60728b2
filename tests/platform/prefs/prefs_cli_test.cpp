// `zentrilo prefs`: what each command prints and returns, and how `set` picks a type.
#include "platform/prefs/prefs_cli.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <sstream>

#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"
#include "platform/scene/log.h"

namespace zen {
namespace {

// What a shell would see of one command: its exit code and the two output streams, kept apart so
// tests can check that errors never land on the normal output.
struct Result {
  int code;
  std::string out, err;
};

Result RunPrefs(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = RunPrefsCommand(args, out, err);
  return {code, out.str(), err.str()};
}

class PrefsCli : public ::testing::Test {
 protected:
  // Each test starts with its own in-memory store, so no settings file is touched and no key
  // carries over.
  void SetUp() override { Prefs::OpenInMemory(); }
  void TearDown() override { Prefs::Close(); }
};

struct InferCase {
  std::vector<std::string> setArgs;  // after "set k"
  PrefType type;
  std::string printed;  // what `get k` prints, without the newline
};

// A value becomes Int if all of it parses as an int in range, else Float if all of it is a finite
// decimal number, else String. So 2147483648, one past the int maximum, becomes a Float, while
// 1e999 overflows and stays text. Spaces, hex and decimal commas also stay text. An explicit
// --type overrides this before or after the value, and -- ends the options so that --type itself
// can be stored.
TEST_F(PrefsCli, SetPicksTheTypeFromTheValueUnlessTold) {
  const InferCase cases[] = {
      {{"42"}, PrefType::Int, "42"},
      {{"-7"}, PrefType::Int, "-7"},
      {{"+5"}, PrefType::Int, "5"},
      {{"007"}, PrefType::Int, "7"},
      {{"2147483647"}, PrefType::Int, "2147483647"},
      {{"2147483648"}, PrefType::Float, "2147483648"},  // past the int range it is still a number
      {{"3.5"}, PrefType::Float, "3.5"},
      {{"-0.25"}, PrefType::Float, "-0.25"},
      {{"1e3"}, PrefType::Float, "1000"},
      {{".5"}, PrefType::Float, "0.5"},
      {{"abc"}, PrefType::String, "abc"},
      {{"12abc"}, PrefType::String, "12abc"},
      {{"1.5.2"}, PrefType::String, "1.5.2"},
      {{" 42"}, PrefType::String, " 42"},
      {{"42 "}, PrefType::String, "42 "},
      {{"0x10"}, PrefType::String, "0x10"},
      {{"1,5"}, PrefType::String, "1,5"},
      {{"inf"}, PrefType::String, "inf"},
      {{"nan"}, PrefType::String, "nan"},
      {{"1e999"}, PrefType::String, "1e999"},
      {{""}, PrefType::String, ""},
      {{"-"}, PrefType::String, "-"},
      {{"--type", "string", "42"}, PrefType::String, "42"},
      {{"42", "--type", "float"}, PrefType::Float, "42"},
      {{"--type", "int", "-3"}, PrefType::Int, "-3"},
      {{"--", "--type"}, PrefType::String, "--type"},
  };
  for (const InferCase& c : cases) {
    std::vector<std::string> args = {"set", "k"};
    args.insert(args.end(), c.setArgs.begin(), c.setArgs.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    Result set = RunPrefs(args);
    ASSERT_EQ(set.code, 0) << set.err;
    std::vector<PrefEntry> all = Prefs::All();
    // All rows write the same key, so a single entry shows that each set replaces the last one,
    // even when the type changes.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].type, c.type);
    Result get = RunPrefs({"get", "k"});
    EXPECT_EQ(get.code, 0);
    // The printed text comes from the stored value, not from what was typed: 007 reads back as 7
    // and 1e3 as 1000.
    EXPECT_EQ(get.out, c.printed + "\n");
  }
}

// Misuse is exit code 2 with a message on err, and it changes nothing.
TEST_F(PrefsCli, UsageErrorsExitTwoAndLeaveTheStoreAlone) {
  // A bystander entry that must outlive every bad command. With an explicit --type a value that
  // does not fit is an error: 2147483648 as int is refused instead of turning into a Float.
  Prefs::SetInt("keep", 1);
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"list", "extra"},
      {"get"},
      {"get", "a", "b"},
      {"set", "k"},
      {"set", "k", "v", "extra"},
      {"set", "k", "v", "--type"},
      {"set", "k", "v", "--type", "bool"},
      {"set", "k", "3.5", "--type", "int"},
      {"set", "k", "2147483648", "--type", "int"},
      {"set", "k", "abc", "--type", "float"},
      {"set", "k", "nan", "--type", "float"},
      {"delete"},
      {"reset", "--force"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Result r = RunPrefs(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");
    std::vector<PrefEntry> all = Prefs::All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].key, "keep");
  }
}

// Keys go in unsorted and come out sorted. Tabs separate the fields and newlines the entries, so
// those characters inside a key or value are printed as \t and \n, and a backslash is doubled to
// keep the escapes unambiguous.
TEST_F(PrefsCli, ListPrintsSortedEscapedLines) {
  Prefs::SetString("b", "two words");
  Prefs::SetInt("a", 1);
  Prefs::SetFloat("c", 0.5f);
  Prefs::SetString("tab\tkey", "line\nbreak\\");
  Result r = RunPrefs({"list"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "a\tint\t1\n"
            "b\tstring\ttwo words\n"
            "c\tfloat\t0.5\n"
            "tab\\tkey\tstring\tline\\nbreak\\\\\n");
}

// A well-formed command on an absent key exits with 1, which lets scripts tell it from misuse,
// which exits with 2.
TEST_F(PrefsCli, MissingKeysExitOneWithAMessage) {
  for (const char* command : {"get", "delete"}) {
    SCOPED_TRACE(command);
    Result r = RunPrefs({command, "nope"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("nope"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  Prefs::SetString("yes", "v");
  EXPECT_EQ(RunPrefs({"delete", "yes"}).code, 0);
  EXPECT_FALSE(Prefs::HasKey("yes"));
}

TEST_F(PrefsCli, ResetRefusesWithoutYesAndSaysHowToConfirm) {
  Prefs::SetInt("a", 1);
  Prefs::SetInt("b", 2);
  Result refused = RunPrefs({"reset"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("reset --yes"), std::string::npos) << refused.err;
  // Both entries must still be there: the refusal comes before anything is deleted.
  EXPECT_EQ(Prefs::All().size(), 2u);

  Result done = RunPrefs({"reset", "--yes"});
  EXPECT_EQ(done.code, 0);
  EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(PrefsCli, HelpGoesToOutAndSucceeds) {
  Result r = RunPrefs({"help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("usage: zentrilo prefs"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

// The store as `zentrilo` opens it, on a real directory; log lines are kept out of the test output.
class PrefsCliOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops any store still open from earlier, so that each test decides what is opened and
    // whether it succeeds.
    Prefs::Close();
    Log::SetEcho(false);
  }
  void TearDown() override {
    Prefs::Close();
    Log::SetEcho(true);
  }
  // Level_key 7 in a closed store in `dir`.
  static void WriteLevel(const test::TempDir& dir) {
    ASSERT_TRUE(Prefs::Open(dir.path()));
    ASSERT_TRUE(Prefs::SetInt("Level_key", 7));
    Prefs::Close();
  }
};

// Every command but help fails with exit code 1 when no settings file could be opened: a write must not
// print the value as if it were saved, and a read must not say "no setting" about a store it never read.
void ExpectEveryCommandRefused(const char* why) {
  const std::vector<std::vector<std::string>> commands = {
      {"set", "Level_key", "9"}, {"get", "Level_key"}, {"list"}, {"delete", "Level_key"}, {"reset", "--yes"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Result r = RunPrefs(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("the settings store cannot be used"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no setting"), std::string::npos) << r.err;
  }
  EXPECT_EQ(RunPrefs({"help"}).code, 0);
}

TEST_F(PrefsCliOnDisk, CommandsFailWhenTheDataDirectoryIsAFile) {
  test::TempDir root;
  // A regular file sits where the directory should be, so creating the directory cannot succeed.
  test::WriteBytes(root.File("data"), "not a directory");
  EXPECT_FALSE(Prefs::Open(root.File("data")));
  ExpectEveryCommandRefused("could not create the data directory");
}

TEST_F(PrefsCliOnDisk, CommandsFailWhenAnotherProgramHoldsTheStore) {
  test::TempDir dir;
  WriteLevel(dir);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("settings.db").c_str(), &holder), SQLITE_OK);
  // The exclusive locking mode is needed because in WAL mode an exclusive transaction alone still
  // lets readers in. The DELETE is never committed, so closing the holder rolls it back.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM prefs", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  EXPECT_FALSE(Prefs::Open(dir.path()));
  ExpectEveryCommandRefused("locked");
  sqlite3_close(holder);
}

// A read-only store answers reads; a change fails with a message saying why, and no value is printed.
TEST_F(PrefsCliOnDisk, ChangesToAReadOnlyStoreFailAndReadsWork) {
  test::TempDir dir;
  WriteLevel(dir);
  // Permission bits do not stop root, so the directory changes owner and the checks run as an
  // ordinary user; otherwise the store could still be written when the tests run as root.
  test::GiveToUnprivilegedUser(dir.path());
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const int child = test::AsUnprivilegedUser([&] {
    ASSERT_TRUE(Prefs::Open(dir.path()));
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"set", "Level_key", "9"}, {"delete", "Level_key"}, {"reset", "--yes"}}) {
      SCOPED_TRACE(::testing::PrintToString(args));
      Result r = RunPrefs(args);
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
    }
    Result get = RunPrefs({"get", "Level_key"});
    EXPECT_EQ(get.code, 0) << get.err;
    // Asked after the refused set, delete and reset, so 7 shows that none of them had an effect.
    EXPECT_EQ(get.out, "7\n");
    EXPECT_EQ(RunPrefs({"list"}).out, "Level_key\tint\t7\n");
  });
  // The checks ran in a child process, so its failures reach this test only through the exit
  // status.
  EXPECT_EQ(child, 0) << "see the failures of the unprivileged child above";
  // Deleting entries from a directory needs write permission on it, so the mode is put back before
  // the temporary directory goes away.
  chmod(dir.path().c_str(), 0755);
}

}  // namespace
}  // namespace zen
