/*
 * Tests how PlayerPrefsX maps booleans to stored integers and when the default applies.
 */
#include "util/player_prefs_x.h"

#include <gtest/gtest.h>

#include "platform/prefs/prefs.h"

namespace {

TEST(PlayerPrefsXTest, BooleansAreStoredAsOneAndZero) {
  // Starts from an in-memory store, so the first reads find no key.
  zen::Prefs::OpenInMemory();
  EXPECT_FALSE(PlayerPrefsX::GetBool("flag"));
  EXPECT_TRUE(PlayerPrefsX::GetBool("flag", true));  // absent: the default
  PlayerPrefsX::SetBool("flag", true);
  EXPECT_EQ(zen::Prefs::GetInt("flag"), 1);
  PlayerPrefsX::SetBool("flag", false);
  // The default 7 tells a stored 0 from a missing key.
  EXPECT_EQ(zen::Prefs::GetInt("flag", 7), 0);
  EXPECT_FALSE(PlayerPrefsX::GetBool("flag", true));  // present: the stored value wins
  zen::Prefs::SetInt("odd", 2);
  EXPECT_FALSE(PlayerPrefsX::GetBool("odd"));  // only 1 is true
}

}  // namespace
