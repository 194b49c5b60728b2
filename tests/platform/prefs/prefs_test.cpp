// The store's contract as game code sees it: typed values, defaults, deletes, and keys kept verbatim.
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace zen {
namespace {

using namespace std::string_literals;

// Gives the tests below an in-memory store that SetUp opens and TearDown closes, so their keys
// need no cleanup. The lifecycle test at the end opens and closes the store itself.
class PrefsStore : public ::testing::Test {
 protected:
  void SetUp() override { Prefs::OpenInMemory(); }
  void TearDown() override { Prefs::Close(); }
};

// Defaults nobody would store by accident, so "answered the default" cannot pass by coincidence.
constexpr int kIntDefault = -7;
constexpr float kFloatDefault = 7.25f;
const std::string kStringDefault = "default";

// One row of the round-trip table. The write function stores under the key it is handed; an empty
// optional means that getter must answer its default. For the string "42", asInt is empty, so
// GetInt must answer -7 rather than parse the text.
struct TypedCase {
  const char* name;
  std::function<void(const std::string& key)> write;
  PrefType type;
  std::string text;  // what All() reports
  std::optional<int> asInt;
  std::optional<float> asFloat;
  std::optional<std::string> asString;
};

// Each value is read back as all three types: its own answers the value, the others the default.
TEST_F(PrefsStore, EachTypeRoundTripsAndOtherTypesAnswerTheDefault) {
  const float inf = std::numeric_limits<float>::infinity();
  const int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  // The s suffix matters in the NUL row: it keeps the literal's length, so "a\0b"s has three
  // characters, where a plain C string would end after "a".
  const TypedCase cases[] = {
      {"int", [](auto& k) { Prefs::SetInt(k, 42); }, PrefType::Int, "42", 42, {}, {}},
      {"int min", [&](auto& k) { Prefs::SetInt(k, kMin); }, PrefType::Int, "-2147483648", kMin, {}, {}},
      {"int max", [&](auto& k) { Prefs::SetInt(k, kMax); }, PrefType::Int, "2147483647", kMax, {}, {}},
      {"int zero", [](auto& k) { Prefs::SetInt(k, 0); }, PrefType::Int, "0", 0, {}, {}},
      {"float", [](auto& k) { Prefs::SetFloat(k, 0.1f); }, PrefType::Float, "0.1", {}, 0.1f, {}},
      {"float whole", [](auto& k) { Prefs::SetFloat(k, 3.f); }, PrefType::Float, "3", {}, 3.f, {}},
      {"float tiny",
       [](auto& k) { Prefs::SetFloat(k, -3.5e-20f); },
       PrefType::Float,
       "-3.5e-20",
       {},
       -3.5e-20f,
       {}},
      {"float inf", [&](auto& k) { Prefs::SetFloat(k, inf); }, PrefType::Float, "inf", {}, inf, {}},
      {"string", [](auto& k) { Prefs::SetString(k, "hello"); }, PrefType::String, "hello", {}, {}, "hello"},
      {"string empty", [](auto& k) { Prefs::SetString(k, ""); }, PrefType::String, "", {}, {}, ""},
      {"string like an int",
       [](auto& k) { Prefs::SetString(k, "42"); },
       PrefType::String,
       "42",
       {},
       {},
       "42"},
      {"string with NUL",
       [](auto& k) { Prefs::SetString(k, "a\0b"s); },
       PrefType::String,
       "a\0b"s,
       {},
       {},
       "a\0b"s},
      {"int replaced by string",
       [](auto& k) {
         // Both writes go to one key, so the later one must change the stored type as well as the
         // value: GetInt has to answer -7 here, not the 1 written first.
         Prefs::SetInt(k, 1);
         Prefs::SetString(k, "x");
       },
       PrefType::String,
       "x",
       {},
       {},
       "x"},
      {"string replaced by float",
       [](auto& k) {
         Prefs::SetString(k, "x");
         Prefs::SetFloat(k, 2.5f);
       },
       PrefType::Float,
       "2.5",
       {},
       2.5f,
       {}},
  };
  // The rows share one store, so the key carries the row's name and All() grows as the loop runs;
  // that is why the entry is looked up by key.
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = "key "s + c.name;
    c.write(key);
    EXPECT_TRUE(Prefs::HasKey(key));
    EXPECT_EQ(Prefs::GetInt(key, kIntDefault), c.asInt.value_or(kIntDefault));
    // Compared for exact equality: 0.1f must survive storage unchanged even though All() shows it
    // as "0.1". Infinity equals itself; NaN would not and has its own test.
    EXPECT_EQ(Prefs::GetFloat(key, kFloatDefault), c.asFloat.value_or(kFloatDefault));
    EXPECT_EQ(Prefs::GetString(key, kStringDefault), c.asString.value_or(kStringDefault));
    std::vector<PrefEntry> all = Prefs::All();
    auto it = std::find_if(all.begin(), all.end(), [&](const PrefEntry& e) { return e.key == key; });
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->type, c.type);
    EXPECT_EQ(it->value, c.text);
  }
}

TEST_F(PrefsStore, MissingKeysAnswerTheDefaultAndDeletesTouchOnlyTheirKey) {
  EXPECT_FALSE(Prefs::HasKey("absent"));
  EXPECT_EQ(Prefs::GetInt("absent", kIntDefault), kIntDefault);
  EXPECT_EQ(Prefs::GetFloat("absent", kFloatDefault), kFloatDefault);
  EXPECT_EQ(Prefs::GetString("absent", kStringDefault), kStringDefault);
  EXPECT_EQ(Prefs::GetInt("absent"), 0);
  EXPECT_EQ(Prefs::GetString("absent"), "");

  Prefs::SetInt("a", 1);
  Prefs::SetInt("b", 2);
  EXPECT_TRUE(Prefs::DeleteKey("a"));
  // Deleting a missing key still answers true, so the result tells success, not whether the key
  // was there.
  EXPECT_TRUE(Prefs::DeleteKey("never there"));
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_EQ(Prefs::GetInt("b"), 2);

  EXPECT_TRUE(Prefs::DeleteAll());
  EXPECT_TRUE(Prefs::All().empty());
  EXPECT_TRUE(Prefs::SetInt("after", 3)) << "the store keeps working after DeleteAll";
  EXPECT_EQ(Prefs::GetInt("after"), 3);
}

TEST_F(PrefsStore, NanIsRefusedAndTheOldValueKept) {
  Prefs::SetFloat("volume", 0.5f);
  EXPECT_FALSE(Prefs::SetFloat("volume", std::nanf("")));
  EXPECT_EQ(Prefs::GetFloat("volume"), 0.5f);
}

// Keys reach SQLite only as bound parameters, compared byte for byte: quotes, SQL, wildcards, case,
// control characters and embedded NULs must all come back exactly and stay distinct.
TEST_F(PrefsStore, KeysAreStoredVerbatimAndListedInByteOrder) {
  // Several keys differ only where a loose comparison would merge them: a_c matches abc as a LIKE
  // pattern, Key and key differ in case, and a\0b cut at its NUL would become a.
  const std::vector<std::string> keys = {
      "it's", "\"quoted\"", "'); DROP TABLE prefs; --", "x' OR '1'='1", "?1", ":key", "a_c",    "abc", "a%",
      "Key",  "key",        "tab\there\nnewline",       "a\0b"s,        "a",  "",     "ключ 🎮",
  };
  // The writes are finished before the first read, so two keys that collapsed into one would show:
  // the earlier would answer the later one's value.
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(Prefs::SetString(keys[i], "value of " + keys[i]));
    ASSERT_TRUE(Prefs::SetInt(keys[i] + "#n", int(i)));
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Prefs::GetString(keys[i]), "value of " + keys[i]);
    EXPECT_EQ(Prefs::GetInt(keys[i] + "#n", -1), int(i));
  }
  std::vector<std::string> expected;
  for (const std::string& k : keys) {
    expected.push_back(k);
    expected.push_back(k + "#n");
  }
  // std::string orders by unsigned byte values: the empty key comes first, then "a" sorts before
  // "a\0b", which sorts before "a#n" because NUL is below '#'. Non-ASCII UTF-8 bytes sort after
  // ASCII ones.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> listed;
  for (const PrefEntry& e : Prefs::All()) listed.push_back(e.key);
  EXPECT_EQ(listed, expected);
}

TEST(PrefsLifecycle, CallsBeforeOpenUseATemporaryStoreThatOpenReplaces) {
  Prefs::Close();
  EXPECT_FALSE(Prefs::IsOpen());
  EXPECT_TRUE(Prefs::SetInt("early", 5));
  EXPECT_EQ(Prefs::GetInt("early"), 5);
  EXPECT_FALSE(Prefs::IsOpen()) << "the implicit store is not an opened one";
  EXPECT_EQ(Prefs::Path(), "");

  Prefs::OpenInMemory();
  EXPECT_TRUE(Prefs::IsOpen());
  EXPECT_FALSE(Prefs::HasKey("early"));
  Prefs::SetInt("inside", 1);
  Prefs::Close();
  EXPECT_FALSE(Prefs::IsOpen());
  // Asked after Close, this goes to a temporary store again, which must not hold what the closed
  // one did.
  EXPECT_FALSE(Prefs::HasKey("inside"));
}

}  // namespace
}  // namespace zen
