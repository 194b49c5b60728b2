// The demo's drawings as the soak plays them: the random scribble goes through the real input
// path like a finger, so every planned soldier is drawn with its own troop and nothing else is
// pressed on the way (no stray touch off the screen, no ink video pop-up), and go stays pressable.
#include "scene/battle_demo.h"

#include <map>
#include <string>

#include "levels_fixture.h"
#include "platform/app/automation.h"

class BattleDemoTest : public LevelsFixture {
 protected:
  void SetUp() override {
    LevelsFixture::SetUp();
    zen::Automation::RegisterBuiltins();
    BattleDemo::Register();
  }

  /// Plays one scenario step to its end; answers its error, or empty.
  std::string RunStep(const std::string& step) {
    zen::ScenarioRunner runner;
    std::string error;
    if (!runner.LoadFromString("[" + step + "]", error)) return error;
    for (int frame = 0; frame < 20000 && runner.Tick(kFrame); ++frame) Frame();
    Frame();
    return runner.failed() ? runner.error() : std::string();
  }
};

TEST_F(BattleDemoTest, TheScribbleDrawsWhatItPlansWithEveryTroopOfAWideDeployBar) {
  // Every troop type unlocked: the bar holds more buttons than the screen shows, so some strokes
  // need the bar dragged before their button can be tapped.
  StartGame();
  const int troops = int(Levels().buttons.size());
  ASSERT_GT(troops, 8);
  for (int i = 1; i < troops; ++i) zen::Prefs::SetInt("item_" + std::to_string(i + 1), 1);
  zen::Prefs::SetInt("Level_key", 1);
  int strokesBeyondTheScreen = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    StartPreGame();
    std::map<int, int> inkBefore, beyond;
    for (int i = 0; i < troops; ++i) {
      inkBefore[i] = Button(i).currentInk;
      beyond[i] =
          Button(i).GetComponent<zen::RectTransform>()->screenCenter().x > float(zen::Screen::width());
    }
    zen::Random::InitState(seed);
    ASSERT_EQ(RunStep(R"({"deploy_random": {}})"), "");

    std::map<int, int> planned;
    int soldiers = 0;
    const nlohmann::json state = zen::Automation::State();
    for (const auto& s : state["demo"]["drawing"]) {
      planned[s["troop"].get<int>()] += s["soldiers"].get<int>();
      soldiers += s["soldiers"].get<int>();
      strokesBeyondTheScreen += beyond[s["troop"].get<int>()];
    }
    EXPECT_GT(soldiers, 0);
    for (int i = 0; i < troops; ++i)
      EXPECT_EQ(inkBefore[i] - Button(i).currentInk, planned[i]) << "ink spent by troop " << i;
    EXPECT_EQ(Drawing().totalInkUsed, soldiers);
    EXPECT_EQ(int(Players().selfPlayers.size()), soldiers);
    EXPECT_FALSE(PopUp::Instance && PopUp::Instance->canvas &&
                 PopUp::Instance->canvas->gameObject().activeSelf())
        << "a pop-up opened";
    EXPECT_TRUE(Hittable("GoButton"));
  }
  EXPECT_GT(strokesBeyondTheScreen, 0) << "no stroke needed the bar dragged: the table shows nothing";
}
