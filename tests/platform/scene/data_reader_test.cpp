// Outside input: files and JSON texts are read within limits, and fields are read as the numbers
// they are, in range, with errors that name the field.
#include "platform/scene/data_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/scene/log.h"

namespace {

using nlohmann::json;

TEST(DataReaderTest, FilesAreReadWithinTheSizeLimit) {
  std::string error;
  // A device that never ends is refused once past the limit, not read until memory runs out.
  EXPECT_FALSE(zen::ReadTextFile("/dev/zero", error, 1 << 20));
  // The limit of 1 << 20 bytes is reported in units of 1024 bytes, hence 1024 KB.
  EXPECT_NE(error.find("/dev/zero: is larger than 1024 KB"), std::string::npos) << error;
  // On Linux a directory can be opened for reading and fails only at the read, so it gets a
  // message of its own.
  EXPECT_FALSE(zen::ReadTextFile("/tmp", error));
  EXPECT_NE(error.find("/tmp: is a directory"), std::string::npos) << error;
  EXPECT_FALSE(zen::ReadTextFile("/nonexistent/zen.json", error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;

  std::string path = testing::TempDir() + "/data_reader_small.json";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("[1, 2]", f);
  std::fclose(f);
  auto text = zen::ReadTextFile(path, error);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "[1, 2]");
  std::remove(path.c_str());
}

TEST(DataReaderTest, DeepNestingIsRefusedBeforeParsing) {
  std::string error;
  // 65 is the first depth past the limit, and 64 is accepted further down. The larger depths show
  // that the refusal does not depend on the size of the text.
  for (size_t depth : {size_t(65), size_t(50000), size_t(100000)}) {
    std::string deep = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_FALSE(zen::ParseJson(deep, error)) << depth;
    EXPECT_NE(error.find("nests deeper than 64"), std::string::npos) << error;
    std::string objects;
    // Objects count towards the depth just as arrays do: two rounds give {"a":{"a":1}}, which is
    // two levels deep.
    for (size_t i = 0; i < depth; ++i) objects += "{\"a\":";
    objects += "1" + std::string(depth, '}');
    EXPECT_FALSE(zen::ParseJson(objects, error)) << depth;
  }
  std::string ok = std::string(64, '[') + std::string(64, ']');
  EXPECT_TRUE(zen::ParseJson(ok, error)) << error;
  // Brackets inside strings are text, not nesting.
  EXPECT_TRUE(zen::ParseJson("[\"" + std::string(1000, '[') + "\\\"\"]", error)) << error;
  // This text is shallow enough for the depth check, so the failure comes from the parser. The
  // exact comparison below also shows that the message replaces the earlier one in the same
  // string.
  EXPECT_FALSE(zen::ParseJson("[1,", error));
  EXPECT_EQ(error, "not valid JSON");
  EXPECT_FALSE(zen::ParseJson(std::string(zen::kMaxInputBytes + 1, ' '), error));
}

TEST(DataReaderTest, NumbersAreReadAsTheyAreAndInRange) {
  // The large values would look harmless if narrowed first: 4294967297 is 2^32 + 1 and would
  // become 1 in 32 bits, and the 64-bit minimum would become 0, both inside -10 to 100. The range
  // must be checked on the number as written.
  struct Case {
    const char* text;
    const char* problem;  // empty: accepted
  } cases[] = {
      {R"({"n": 7})", ""},
      {R"({"n": -3})", ""},
      {R"({"n": 4294967297})", "n: must be a whole number from -10 to 100"},
      {R"({"n": 18446744073709551615})", "n: must be a whole number from -10 to 100"},
      {R"({"n": -9223372036854775808})", "n: must be a whole number from -10 to 100"},
      {R"({"n": 1e20})", "n: must be a whole number from -10 to 100"},
      {R"({"n": 2.5})", "n: must be a whole number"},
      {R"({"n": "7"})", "n: must be a whole number"},
      {R"({"n": 101})", "n: must be a whole number"},
      {R"({"n": -11})", "n: must be a whole number"},
      {R"({"n": null})", "n: must be a whole number"},
  };
  for (const Case& c : cases) {
    std::string error;
    // A collecting reader puts its message into the given string, with the prefix ahead of the
    // field name, so the cases can look for "step.n: ...".
    zen::DataReader r = zen::DataReader::Collecting(error, "step.");
    // 42 is in range but is no case's value, so a write by a refused read would be noticed.
    int n = 42;
    bool ok = r.Int(json::parse(c.text), "n", n, -10, 100);
    EXPECT_EQ(ok, !*c.problem) << c.text;
    if (*c.problem) {
      EXPECT_NE(error.find(std::string("step.") + c.problem), std::string::npos) << c.text << ": " << error;
    }
    if (!ok) {
      EXPECT_EQ(n, 42) << "a refused value leaves the field alone";
    }
  }
  std::string error;
  zen::DataReader r = zen::DataReader::Collecting(error);
  float f = 1;
  EXPECT_TRUE(r.Float(json::parse(R"({"x": 2.5})"), "x", f, 0, 10));
  EXPECT_FLOAT_EQ(f, 2.5f);
  EXPECT_FALSE(r.Float(json::parse(R"({"x": 1e30})"), "x", f, 0, 10));
  EXPECT_EQ(error, "x: must be a number from 0 to 10");
  EXPECT_TRUE(r.Float(json::parse(R"({})"), "x", f, 0, 10)) << "an absent optional field is fine";
  EXPECT_FLOAT_EQ(f, 2.5f);
}

TEST(DataReaderTest, AFileReaderLogsTheFileAndTheField) {
  // The errors below are expected, so they are kept off the terminal; Contains still finds them in
  // the log. The setting is global and is switched back on at the end.
  zen::Log::SetEcho(false);
  zen::DataReader r("data/x.json");
  std::string s;
  EXPECT_FALSE(r.Child("units[2]").Choice(json::parse(R"({"kind": "castle"})"), "kind", s, {"tree", "rock"}));
  EXPECT_TRUE(zen::Log::Contains("data/x.json: units[2].kind: must be one of \"tree\", \"rock\""));
  // An empty field name puts the blame on the child itself, so the path ends at units[2] without a
  // dot.
  EXPECT_FALSE(r.Child("units[2]").Fail("", "must be an object"));
  EXPECT_TRUE(zen::Log::Contains("data/x.json: units[2]: must be an object"));
  zen::Log::SetEcho(true);
}

}  // namespace
