// `zentrilo prefs`: what each command prints and returns, and how `set` picks a type.
#include "platform/prefs/prefs_cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/prefs/prefs.h"

namespace zen {
namespace {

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
  void SetUp() override { Prefs::OpenInMemory(); }
  void TearDown() override { Prefs::Close(); }
};

struct InferCase {
  std::vector<std::string> setArgs;  // after "set k"
  PrefType type;
  std::string printed;  // what `get k` prints, without the newline
};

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
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].type, c.type);
    Result get = RunPrefs({"get", "k"});
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, c.printed + "\n");
  }
}

// Misuse is exit code 2 with a message on err, and it changes nothing.
TEST_F(PrefsCli, UsageErrorsExitTwoAndLeaveTheStoreAlone) {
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

}  // namespace
}  // namespace zen
