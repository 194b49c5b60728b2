// Rewarded videos: the desktop's house video in each mode; the test double plays out each ending.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/log.h"
#include "platform/sdk/test_ads_sdk.h"

namespace zen {
namespace {

// Records the events an ad network raises, as "Type:unit".
struct EventLog {
  std::vector<std::string> seen;
  // The handler captures this, so the log must stay at its address and no event may be raised
  // after it is gone.
  explicit EventLog(AdsSdk& sdk) {
    sdk.rewardedVideoEvent.Add([this](const AdEvent& e) {
      // Indexed by the numeric value of the event type, so the order here must follow the enum; a
      // new type needs a name at its place.
      static const char* names[] = {"Loaded",          "FailedToLoad", "Displayed",     "Clicked",
                                    "FailedToDisplay", "Hidden",       "RewardReceived"};
      seen.push_back(std::string(names[int(e.type)]) + ":" + e.unitId);
    });
  }
};

TEST(DesktopAdsSdk, EachModeLoadsAndShowsItsWay) {
  Log::SetEcho(false);
  struct Case {
    const char* mode;
    // Passed to the video's finish callback, so it matters only in the rows where a video really
    // starts.
    bool completes;
    std::vector<std::string> events;
  } cases[] = {
      {"unavailable", true, {"FailedToLoad:unit", "FailedToDisplay:unit"}},
      {"fail", true, {"Loaded:unit", "FailedToDisplay:unit"}},
      {"ready", true, {"Loaded:unit", "Displayed:unit", "RewardReceived:unit", "Hidden:unit"}},
      {"ready", false, {"Loaded:unit", "Displayed:unit", "Hidden:unit"}},
  };
  for (const Case& c : cases) {
    // The mode is static and is set before the SDK object is built; it would carry over into later
    // tests.
    ASSERT_TRUE(DesktopAdsSdk::SetMode(c.mode));
    DesktopAdsSdk ads;
    std::function<void(bool)> finish;
    // Keeps the completion callback instead of playing anything, so the video stays open until the
    // test calls finish and its state can be checked meanwhile.
    ads.playHouseVideo = [&](std::function<void(bool)> done) { finish = std::move(done); };
    EventLog log(ads);
    ads.Initialize();
    ads.LoadRewardedVideo("unit");
    // In mode "fail" the video does count as ready, and the failure appears only when it is shown.
    EXPECT_EQ(ads.IsRewardedVideoReady("unit"), std::string(c.mode) != "unavailable") << c.mode;
    ads.ShowRewardedVideo("unit");
    // Still empty when the mode failed before the player was called; calling it then would throw.
    if (finish) {
      EXPECT_FALSE(ads.IsRewardedVideoReady("unit")) << "a shown video is used up";
      EXPECT_TRUE(ads.isPlaying());
      finish(c.completes);
      EXPECT_FALSE(ads.isPlaying());
    }
    EXPECT_EQ(log.seen, c.events) << c.mode;
  }
  EXPECT_FALSE(DesktopAdsSdk::SetMode("sometimes"));
  DesktopAdsSdk::SetMode("");
  Log::SetEcho(true);
}

TEST(DesktopAdsSdk, WithoutAPlayerNothingCanBeShown) {
  // playHouseVideo stays unset. Loading still succeeds, and showing reports a failure instead of
  // calling an empty function.
  DesktopAdsSdk::SetMode("ready");
  DesktopAdsSdk ads;
  EventLog log(ads);
  ads.LoadRewardedVideo("u");
  ads.ShowRewardedVideo("u");
  EXPECT_EQ(log.seen, (std::vector<std::string>{"Loaded:u", "FailedToDisplay:u"}));
  DesktopAdsSdk::SetMode("");
}

// Unlike the desktop SDK, the double raises Displayed before FailedToDisplay. Pending stops after
// Displayed and leaves the ending to a later Finish.
TEST(TestAdsSdk, EachEndingRaisesItsEvents) {
  struct Case {
    TestAdsSdk::ShowOutcome outcome;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {TestAdsSdk::ShowOutcome::Rewarded, {"Displayed:u", "RewardReceived:u", "Hidden:u"}},
      {TestAdsSdk::ShowOutcome::ClosedEarly, {"Displayed:u", "Hidden:u"}},
      {TestAdsSdk::ShowOutcome::FailedToDisplay, {"Displayed:u", "FailedToDisplay:u"}},
      {TestAdsSdk::ShowOutcome::Pending, {"Displayed:u"}},
  };
  for (const Case& c : cases) {
    TestAdsSdk ads;
    EventLog log(ads);
    // Makes a video ready without a load, so no Loaded event comes first in the log.
    ads.SetReady(true);
    ads.showOutcome = c.outcome;
    ads.ShowRewardedVideo("u");
    EXPECT_EQ(log.seen, c.events);
    EXPECT_FALSE(ads.IsRewardedVideoReady("u"));  // a shown video is used up
  }
}

TEST(TestAdsSdk, LoadsMakeItReadyOrFail) {
  TestAdsSdk ads;
  EventLog log(ads);
  ads.loadSucceeds = false;
  ads.LoadRewardedVideo("u");
  EXPECT_FALSE(ads.IsRewardedVideoReady("u"));
  ads.loadSucceeds = true;
  ads.LoadRewardedVideo("u");
  EXPECT_TRUE(ads.IsRewardedVideoReady("u"));
  ads.showOutcome = TestAdsSdk::ShowOutcome::Pending;
  ads.ShowRewardedVideo("u");
  // Completes the pending show with the remaining events, RewardReceived and Hidden, without a
  // second Displayed.
  ads.Finish(TestAdsSdk::ShowOutcome::Rewarded);
  ads.ShowRewardedVideo("u");  // nothing loaded any more
  EXPECT_EQ(log.seen, (std::vector<std::string>{"FailedToLoad:u", "Loaded:u", "Displayed:u",
                                                "RewardReceived:u", "Hidden:u", "FailedToDisplay:u"}));
  // Both counters include failed attempts: one of the two loads failed, and the second show had
  // nothing to display.
  EXPECT_EQ(ads.loadCount, 2);
  EXPECT_EQ(ads.showCount, 2);
}

}  // namespace
}  // namespace zen
