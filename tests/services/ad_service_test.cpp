// Rewarded videos: the callback contract (true once for a reward, false for a display failure,
// nothing when closed early), the master switch, and the reload every 2 s after a failed load.
#include "services/ad_service.h"

#include <gtest/gtest.h>

#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/test_ads_sdk.h"

namespace {

// Runs the service against a scripted ads SDK in a fresh world. The static instance is cleared
// first, because it could still point to a component of an earlier test's world.
class AdServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zen::Prefs::OpenInMemory();
    zen::Sdk::ResetToDesktop();
    zen::Time::Reset();
    AdService::Instance = nullptr;
    // The Sdk takes ownership on the next line. This pointer is kept to script outcomes and read
    // counters while that SDK stays installed.
    ads = new zen::TestAdsSdk();
    zen::Sdk::SetAds(std::unique_ptr<zen::AdsSdk>(ads));
    world.MakeCurrent();
  }
  AdService* Make(bool enable = true) {
    zen::GameObject* go = zen::GameObject::Create("Ads");
    // The object is inactive while `enable` is set, so the service starts with the chosen value
    // and not with its default.
    go->SetActive(false);
    AdService* s = go->AddComponent<AdService>();
    s->enable = enable;
    go->SetActive(true);
    world.Frame(kFrame);  // Start runs Init
    return s;
  }
  void Run(float seconds) {
    // Adding a half rounds to the nearest frame count, so 1.9 s gives 114 frames even if the
    // division falls just below.
    for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) world.Frame(kFrame);
  }
  static constexpr float kFrame = 1 / 60.f;
  zen::World world;
  zen::TestAdsSdk* ads = nullptr;
  std::vector<bool> answers;
  AdService::Rewarded Record() {
    return [this](bool r) { answers.push_back(r); };
  }
};

TEST_F(AdServiceTest, EachOutcomeAnswersTheCallerAtMostOnce) {
  struct Case {
    zen::TestAdsSdk::ShowOutcome outcome;
    std::vector<bool> expected;
  } cases[] = {{zen::TestAdsSdk::ShowOutcome::Rewarded, {true}},
               {zen::TestAdsSdk::ShowOutcome::ClosedEarly, {}},
               {zen::TestAdsSdk::ShowOutcome::FailedToDisplay, {false}}};
  Make();
  for (const Case& c : cases) {
    answers.clear();
    // The three outcomes run on one service, so this also shows that a new video is ready after
    // each show.
    ASSERT_TRUE(AdService::IsVideoAvailable());
    ads->showOutcome = c.outcome;
    AdService::ShowVideoAd(Record());
    EXPECT_EQ(answers, c.expected);
    // Once answered, a stray reward event finds nothing stored and does nothing.
    if (!c.expected.empty()) {
      ads->rewardedVideoEvent.Invoke({zen::AdEventType::RewardReceived, ads->lastUnitId});
      EXPECT_EQ(answers, c.expected);
    }
  }
}

TEST_F(AdServiceTest, ANewVideoReplacesACallbackThatWasNeverAnswered) {
  Make();
  // Closing early answers nothing and leaves the callback stored. The next show has to overwrite
  // it, or the reward would go to the first caller.
  ads->showOutcome = zen::TestAdsSdk::ShowOutcome::ClosedEarly;
  bool first = false;
  AdService::ShowVideoAd([&](bool) { first = true; });
  ads->showOutcome = zen::TestAdsSdk::ShowOutcome::Rewarded;
  AdService::ShowVideoAd(Record());
  EXPECT_FALSE(first);
  EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(AdServiceTest, SwitchedOffOrWithoutAVideoNothingIsShownAndNothingAnswers) {
  Make(false);
  EXPECT_FALSE(AdService::IsVideoAvailable());
  AdService::ShowVideoAd(Record());
  // Switched off, the service does not even request a video, so there is nothing to show.
  EXPECT_EQ(ads->loadCount, 0);
  EXPECT_EQ(ads->showCount, 0);
  EXPECT_TRUE(answers.empty());
}

TEST_F(AdServiceTest, FailedLoadsAreRetriedEveryTwoSeconds) {
  ads->loadSucceeds = false;
  Make();
  // The first load happens in Init. The failed retries then follow at about 2, 4 and 6 s, which
  // gives 1 load at 1.9 s, 2 at 2.1 s and 4 at 6.1 s.
  EXPECT_EQ(ads->loadCount, 1);
  EXPECT_FALSE(AdService::IsVideoAvailable());
  AdService::ShowVideoAd(Record());
  EXPECT_EQ(ads->showCount, 0);
  Run(1.9f);
  EXPECT_EQ(ads->loadCount, 1);
  Run(0.2f);
  EXPECT_EQ(ads->loadCount, 2);
  Run(4.f);
  EXPECT_EQ(ads->loadCount, 4);
  ads->loadSucceeds = true;
  // The next retry, at about 8 s, falls into this run and succeeds.
  Run(2.f);
  EXPECT_TRUE(AdService::IsVideoAvailable());
  int loads = ads->loadCount;
  Run(4.f);
  EXPECT_EQ(ads->loadCount, loads);  // a loaded video stops the retries
}

TEST_F(AdServiceTest, InitAgainDoesNotDoubleTheHandlers) {
  AdService* s = Make();
  // Start has already run Init once, so these calls make it three, and a reward must still answer
  // once.
  s->Init();
  s->Init();
  AdService::ShowVideoAd(Record());
  EXPECT_EQ(answers, std::vector<bool>{true});
}

}  // namespace
