/*
 * Tests the score rules: which manager holds the shared instance, how points are added, when a
 * best score is stored and reported, and how long the celebration lasts. The score and the
 * instance are static, while the best score lives in the settings. Calls to the display, the sound
 * and the score service are seen through the economy hooks.
 */
#include "economy/score_manager.h"

#include "core/constant.h"
#include "economy_fixture.h"

namespace {

class ScoreManagerTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    scores = zen::GameObject::Create("Score")->AddComponent<ScoreManager>();
  }
  ScoreManager* scores = nullptr;
};

TEST_F(ScoreManagerTest, FirstInstanceWins) {
  auto* second = zen::GameObject::Create("Score2")->AddComponent<ScoreManager>();
  EXPECT_EQ(ScoreManager::Instance, scores);
  zen::DestroyImmediate(&scores->gameObject());
  // The second object is still alive but does not step in when the first goes; the slot is taken
  // by the next manager to be created.
  auto* third = zen::GameObject::Create("Score3")->AddComponent<ScoreManager>();
  EXPECT_EQ(ScoreManager::Instance, third);  // the first was destroyed
  (void)second;
}

TEST_F(ScoreManagerTest, IncreaseScoreCountsTenOnlyWhileTheDisplayExists) {
  scores->IncreaseScore(10);
  EXPECT_EQ(ScoreManager::score, 0);

  std::vector<int> shown;
  EconomyHooks::Get().hasInGameDisplay = [] { return true; };
  EconomyHooks::Get().showScore = [&](int s) { shown.push_back(s); };
  scores->IncreaseScore(10);
  // 10 + 10 = 20, where adding the argument would give 13.
  scores->IncreaseScore(3);  // the argument does not change the step
  EXPECT_EQ(ScoreManager::score, 20);
  EXPECT_EQ(shown, (std::vector<int>{10, 20}));
  scores->ResetScore();
  EXPECT_EQ(ScoreManager::score, 0);
}

TEST_F(ScoreManagerTest, SetBestScore) {
  struct Case {
    int best, score;
    bool stored;
    bool called;
  };
  const Case cases[] = {
      {0, 5, true, false},  // beats it, but too small to celebrate
      {0, 10, true, true},
      {10, 10, false, false},  // equal is not better
      {30, 20, false, false},
  };
  for (const Case& c : cases) {
    zen::Prefs::SetInt(CONSTANT::BEST_SCORE_KEY, c.best);
    reported.clear();
    ScoreManager::score = c.score;
    std::vector<bool> calls;
    scores->SetBestScore([&](bool v) { calls.push_back(v); });
    EXPECT_EQ(scores->GetBestScore(), c.stored ? c.score : c.best) << c.score;
    EXPECT_EQ(reported, c.stored ? std::vector<int>{c.score} : std::vector<int>{}) << c.score;
    EXPECT_EQ(calls, c.called ? std::vector<bool>{true} : std::vector<bool>{}) << c.score;
  }
}

TEST_F(ScoreManagerTest, FreshInstallHasNoBestScore) { EXPECT_EQ(scores->GetBestScore(), 0); }

TEST_F(ScoreManagerTest, CelebrationPlaysAndLastsFourSeconds) {
  bool finished = false;
  struct Runner : zen::Behaviour {};
  auto* runner = zen::GameObject::Create("Runner")->AddComponent<Runner>();
  // The coroutine uses the lambda's captures, so wrap has to stay alive until it ends.
  auto wrap = [&]() -> zen::Routine {
    co_await scores->CelebrateBestScore();
    finished = true;
  };
  runner->StartCoroutine(wrap());
  // Starting the coroutine runs it up to its first wait, so flag and sound are there before any
  // frame.
  EXPECT_TRUE(ScoreManager::isCelebrated);
  EXPECT_EQ(sounds, std::vector<std::string>{"celebrate"});
  // 15 * 0.25 = 3.75 s, still short of 4; two more frames reach 4.25 s.
  for (int i = 0; i < 15; ++i) world.Frame(0.25f);
  EXPECT_FALSE(finished);
  world.Frame(0.25f);
  world.Frame(0.25f);
  EXPECT_TRUE(finished);
}

}  // namespace
