/*
 * Pins down values the game shares through static holders: state flags, vectors, delays, layer
 * numbers and texts. Several tests walk a table that pairs each holder with its expected value, so
 * a changed constant shows up as a failing row. Two tests need a running world: one reloads a
 * scene to see that a flag outlives it, the other starts two coroutines on the same delay. The
 * flags and the clock are process-wide, so these tests put back what they change.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/constant.h"
#include "core/global_data.h"
#include "core/layers.h"
#include "core/messages.h"
#include "core/pv.h"
#include "core/vect.h"
#include "core/wait.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace {

using zen::Vec3;

TEST(GlobalDataTest, FlagsStartFalseAndSurviveASceneReload) {
  // Holds only if no earlier test in the process left a flag set, since the flags are static and
  // nothing here clears them first.
  EXPECT_FALSE(GlobalData::isInPreGame || GlobalData::isInGamePlay || GlobalData::isGameOver ||
               GlobalData::isInPause || GlobalData::isReviveTaken || GlobalData::isInPurchasePage ||
               GlobalData::isToMove);
  zen::World world;
  world.SetSceneBuilder(0, [](zen::World&) { zen::GameObject::Create("Hub"); });
  world.LoadSceneImmediate(0);
  GlobalData::isGameOver = true;
  // The flag is set after the first load, so it is this second load of scene 0 that could clear
  // it; the frame gives the request time to be carried out.
  world.LoadScene(0);
  world.Frame(0.02f);
  EXPECT_TRUE(GlobalData::isGameOver);  // only the game flow's reset clears it
  GlobalData::isGameOver = false;
}

TEST(ConstantHoldersTest, SharedVectors) {
  struct Case {
    Vec3 value, expected;
    const char* name;
  };
  const Case cases[] = {
      {PV::v_0_0_0, {0, 0, 0}, "v_0_0_0"},
      {PV::v_90_0_0, {90, 0, 0}, "v_90_0_0"},
      {PV::v_1_1_1, {1, 1, 1}, "v_1_1_1"},
      {PV::v_1p2, {1.2f, 1.2f, 1.2f}, "v_1p2"},
      {PV::v_2p2, {2.2f, 2.2f, 2.2f}, "v_2p2"},
      {PV::v_0_m1_0, {0, -1, 0}, "v_0_m1_0"},
      {PV::v_0_m5_0, {0, -5, 0}, "v_0_m5_0"},
      {PV::v_m10_0_0, {-10, 0, 0}, "v_m10_0_0"},
      {PV::v_3p91_0_0, {3.91f, 0, 0}, "v_3p91_0_0"},
      {PV::v_0_m30_0, {0, -30, 0}, "v_0_m30_0"},
      {PV::v_0_m450_0, {0, -450, 0}, "v_0_m450_0"},
      {PV::v_0_360_0, {0, 360, 0}, "v_0_360_0"},
      {PV::v_0_20_0, {0, 20, 0}, "v_0_20_0"},
      {Vect::oneP2, {1.2f, 1.2f, 1.2f}, "oneP2"},
      {Vect::oneP5, {1.5f, 1.5f, 1.5f}, "oneP5"},
      {Vect::up, {0, 1, 0}, "up"},
      {Vect::one, {1, 1, 1}, "one"},
      {Vect::zero, {0, 0, 0}, "zero"},
      {Vect::forward, {0, 0, 1}, "forward"},
      {Vect::right, {1, 0, 0}, "right"},
      {Vect::blockSize, {12.81708f, 12.81708f, 12.81708f}, "blockSize"},
      {Vect::blockZoomSize, {13.81708f, 13.81708f, 13.81708f}, "blockZoomSize"},
  };
  // The name is streamed because every row fails on this same line.
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(ConstantHoldersTest, SharedDelays) {
  struct Case {
    Delay d;
    float seconds;
    const char* name;
  };
  const Case cases[] = {
      {PV::wait_1s, 1, "wait_1s"},
      {PV::wait_3s, 2, "wait_3s (two seconds)"},
      {PV::wait_4s, 4, "wait_4s"},
      {PV::wait_p25s, 0.25f, "wait_p25s"},
      {PV::wait_p15s, 0.15f, "wait_p15s"},
      {PV::wait_p5s, 0.5f, "wait_p5s"},
      {Wait::pointTwo, 0.2f, "pointTwo"},
      {Wait::pointOne, 0.1f, "pointOne"},
      {Wait::point5, 0.5f, "point5"},
      {Wait::one, 1, "one"},
      {Wait::two, 2, "two"},
      {Wait::three, 3, "three"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.d.seconds, c.seconds) << c.name;
}

class Waiter : public zen::Behaviour {
 public:
  // -1 marks a wait that has not ended.
  int64_t doneFrame = -1;
  // The coroutine keeps a reference, not a copy, so the delay has to outlive the wait; the static
  // ones in Wait do.
  zen::Routine WaitOn(const Delay& d) {
    co_await d;
    doneFrame = zen::Time::frameCount();
  }
};

TEST(ConstantHoldersTest, OneDelayServesManyRoutinesAtOnce) {
  zen::Time::Reset();
  zen::World world;
  auto* a = zen::GameObject::Create("a")->AddComponent<Waiter>();
  auto* b = zen::GameObject::Create("b")->AddComponent<Waiter>();
  world.Frame(0.125f);  // frame 1
  // Steps of 0.125 s add up exactly in binary, and 0.5 / 0.125 = 4 frames: a starts in frame 1 and
  // ends in 5, b starts in frame 2 and ends in 6.
  a->StartCoroutine(a->WaitOn(Wait::point5));
  world.Frame(0.125f);  // frame 2
  b->StartCoroutine(b->WaitOn(Wait::point5));
  for (int i = 0; i < 8; ++i) world.Frame(0.125f);
  EXPECT_EQ(a->doneFrame, 5);  // 0.5 s after frame 1
  EXPECT_EQ(b->doneFrame, 6);
  // Neither wait counted the shared object down.
  EXPECT_EQ(Wait::point5.seconds, 0.5f);
  zen::Time::Reset();
}

TEST(ConstantHoldersTest, LayersAndTag) {
  const int layers[] = {Layers::PLAYER,     Layers::RAGDOLL,  Layers::PLAYER_1,   Layers::PLAYER_2,
                        Layers::POISON,     Layers::PLAYER_4, Layers::GROUND,     Layers::ARROW,
                        Layers::OPPRAGDOLL, Layers::DEAD,     Layers::SELFWEAPON, Layers::SHIELD,
                        Layers::LINE};
  // The array order is the numbering: PLAYER is 8, GROUND is 8 + 6 = 14 and LINE is 8 + 12 = 20.
  // The bound is typed by hand, so a layer added to the array needs it raised.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(layers[i], 8 + i);
  EXPECT_STREQ(Layers::KATANA_TAG, "Katana");
}

TEST(ConstantHoldersTest, TextsAndKeys) {
  EXPECT_STREQ(CONSTANT::BEST_SCORE_KEY, "best_score_key");
  // The id is checked by its length alone.
  EXPECT_EQ(std::string(CONSTANT::LEADERBOARD_ID).size(), 18u);
  struct Case {
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {Messages::are_you_sure_you_want_to_exit, "ARE YOU SURE YOU WANT TO EXIT??"},
      {Messages::yes, "YES"},
      {Messages::no, "NO"},
      {Messages::ok, "OK"},
      {Messages::accept, "ACCEPT"},
      {Messages::need_write_permission, "TO SHARE SCREENSHOT WE NEED READ AND WRITE PERMISSION!"},
      {Messages::share_anyway, "SHARE ANYWAY"},
      {Messages::there_was_a_problem_connecting_to_network, "THERE WAS A PROBLEM CONNECTING TO NETWORK!"},
      {Messages::share_message, "Hey!! Download this awesome game now!! #ZentriloGame"},
      {Messages::game_hash_tag, "#ZentriloGame"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.value, c.expected);
}

}  // namespace
