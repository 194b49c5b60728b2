// The offer clocks: the stamp format, the six-hour test, and what a missing, unreadable or future
// stamp does (never a crash, never a gift twice by moving the clock).
#include "economy/incentive_service.h"

#include <gtest/gtest.h>

#include "economy/score_manager.h"
#include "platform/prefs/prefs.h"

namespace {

class IncentiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zen::Prefs::OpenInMemory();
    now = Local(2024, 12, 31, 23, 5, 9);
    IncentiveService::clock = [this] { return now; };
  }
  void TearDown() override { IncentiveService::clock = nullptr; }
  static std::time_t Local(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  }
  std::time_t now;
  IncentiveService service;
};

TEST_F(IncentiveTest, AStampReadsBackAsTheSameLocalTime) {
  IncentiveService::SaveCurrentTime("K");
  EXPECT_EQ(zen::Prefs::GetString("K"), "2024_12_31_23_5_9");
  EXPECT_EQ(IncentiveService::GetTime("2024_12_31_23_5_9"), now);
  EXPECT_EQ(IncentiveService::FormatTime(Local(2021, 3, 7, 9, 5, 0)), "2021_3_7_9_5_0");
}

TEST_F(IncentiveTest, TheDailyOfferComesSixHoursAfterTheFirstAsk) {
  EXPECT_FALSE(service.IsToShowDailyOffer());  // fresh install: stamps now
  EXPECT_EQ(zen::Prefs::GetString(IncentiveService::DAILY_OFFER_TIME), "2024_12_31_23_5_9");
  std::time_t start = now;
  now = start + 5 * 3600 + 59 * 60;
  EXPECT_FALSE(service.IsToShowDailyOffer());
  now = start + 6 * 3600;
  EXPECT_TRUE(service.IsToShowDailyOffer());
}

TEST_F(IncentiveTest, UnreadableStampsRestartTheClockInsteadOfGivingTheOffer) {
  for (const char* bad :
       {"garbage", "2024_12_31_23_5", "2024_12_31_23_5_9_1", "2024_13_1_0_0_0", "2024_1_1_24_0_0",
        "2024__1_1_0_0", "2024_1_1_0_0_0_", "-1_1_1_0_0_0", "2024_1_1_0_0_x", "99999999999_1_1_0_0_0"}) {
    zen::Prefs::SetString(IncentiveService::DAILY_OFFER_TIME, bad);
    EXPECT_FALSE(service.IsToShowDailyOffer()) << bad;
    EXPECT_EQ(zen::Prefs::GetString(IncentiveService::DAILY_OFFER_TIME), "2024_12_31_23_5_9") << bad;
  }
}

TEST_F(IncentiveTest, MovingTheClockBackAndForthNeverGivesTheGiftTwice) {
  std::time_t taken = now;
  IncentiveService::SaveCurrentTime(IncentiveService::DAILY_OFFER_TIME);  // the gift is taken
  // Back: the stamp is in the future; no offer, and the stamp stays as it was.
  now = taken - 7 * 3600;
  EXPECT_FALSE(service.IsToShowDailyOffer());
  now = taken - 1 * 3600;
  EXPECT_FALSE(service.IsToShowDailyOffer());
  EXPECT_EQ(zen::Prefs::GetString(IncentiveService::DAILY_OFFER_TIME), "2024_12_31_23_5_9");
  // Forth to the real time: still too soon.
  now = taken + 60;
  EXPECT_FALSE(service.IsToShowDailyOffer());
  now = taken + 6 * 3600;
  EXPECT_TRUE(service.IsToShowDailyOffer());
}

TEST_F(IncentiveTest, FlagsAndTheOfferBoxSide) {
  EXPECT_TRUE(service.IsToShowFirstTimeOffer());
  IncentiveService::SetFlagToFirstTimeOffer();
  EXPECT_FALSE(service.IsToShowFirstTimeOffer());
  EXPECT_FALSE(IncentiveService::IsLiked());
  IncentiveService::SetLiked();
  EXPECT_EQ(zen::Prefs::GetInt("incentive_is_liked"), 1);
  EXPECT_EQ(service.GetInitPosition().x, -400);
  EXPECT_EQ(service.GetInitPosition().x, 400);
  EXPECT_EQ(service.GetInitPosition().x, -400);
}

}  // namespace
