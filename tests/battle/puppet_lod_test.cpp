// The puppets' level of detail in battle: a soldier standing unhurt has its ragdoll out of the
// physics world and a stand-in in its place; a blow brings the ragdoll back so that the fight
// reads as it does with every ragdoll always in the world.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "battle/player_puppet_behaviour.h"
#include "battle/player_view.h"
#include "melee_fixture.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/puppet/puppet.h"
#include "platform/puppet/puppet_system.h"
#include "platform/scene/random.h"

namespace battle_test {
namespace {

// A battlefield of its own, for runs that compare two worlds within one test.
struct Field : MeleeBattle {
  explicit Field(bool lod) { world->GetOrAddSubsystem<zen::PuppetSystem>().SetLevelOfDetail(lod); }
  void TestBody() override {}
  using MeleeBattle::Frame;
  using MeleeBattle::Run;
  using MeleeBattle::Soldier;
  using MeleeBattle::StartBattle;
};

zen::Vec3 Hips(const PlayerView& v) { return v.puppet->muscles()[0].transform->position(); }

bool Finite(const zen::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// Whatever the puppet's state, its bodies are where the level of detail says: out of the world
/// together (stand-in in their place while it lives) or in it together, and each body sound.
void ExpectSound(const PlayerView& v, const char* when, bool overField = true) {
  const zen::Puppet& p = *v.puppet;
  const bool in = p.inWorld();
  for (const zen::Muscle& m : p.muscles()) {
    const zen::Rigidbody& rb = *m.rigidbody;
    ASSERT_EQ(rb.enabled(), in) << v.gameObject().name() << " " << m.transform->gameObject().name() << " "
                                << when;
    if (m.joint) ASSERT_EQ(m.joint->enabled(), in) << when;
    const zen::Vec3 at = m.transform->position();
    ASSERT_TRUE(Finite(at) && Finite(rb.velocity())) << when;
    if (overField)
      ASSERT_GT(at.y, -0.3f) << m.transform->gameObject().name() << " through the ground " << when;
    // A blow of 700 throws a hips of 10 kg at 70 m/s; a body that blew up is far past that.
    ASSERT_LT(rb.velocity().Length(), 200.f) << m.transform->gameObject().name() << " blew up " << when;
  }
  const bool standIn = p.standIn && p.standIn->gameObject().activeSelf();
  ASSERT_EQ(standIn, !in && p.isAlive()) << when;
  if (!in && !p.enteringWorld()) {
    ASSERT_TRUE(p.isFollowing()) << "only a body that follows its animation stays out " << when;
    if (p.isAlive()) ASSERT_TRUE(v.playerPuppetBehaviour->fullyRecovered) << when;
  }
}

class PuppetLod : public MeleeBattle {
 protected:
  PuppetLod() { world->GetOrAddSubsystem<zen::PuppetSystem>().SetLevelOfDetail(true); }
  zen::PhysicsWorld& physics() { return world->GetOrAddSubsystem<zen::PhysicsWorld>(); }
};

TEST_F(PuppetLod, AStandingSoldierLeavesItsRagdollOutAndABlowBringsItBackAtItsPose) {
  PlayerView* v = Soldier("Swordsman", true, {0, 0, 0});
  Soldier("Swordsman", false, {0, 0, 30});
  Run(0.3f);
  ASSERT_FALSE(v->puppet->inWorld()) << "standing unhurt before the battle";
  ExpectSound(*v, "standing");
  const int objects = physics().objectCount();
  EXPECT_LT(objects, 2 * 10) << "a standing soldier is a handful of objects, not its ragdoll";

  StartBattle();
  Run(0.5f);
  ASSERT_FALSE(v->puppet->inWorld());
  const zen::Vec3 before = Hips(*v);
  v->Fall({0, 0.3f, -1}, 500);
  EXPECT_TRUE(v->puppet->isSimulated()) << "struck: simulated from the next step";
  world->GetOrAddSubsystem<zen::PuppetSystem>().FixedStep();  // the batch before the physics step
  EXPECT_TRUE(v->puppet->inWorld());
  EXPECT_LT(zen::Distance(Hips(*v), before), 0.05f) << "it enters where the animated body is";
  const zen::Vec3 thrown = v->puppet->muscles()[0].rigidbody->velocity();
  EXPECT_LT(thrown.z, -2.f) << "the blow has landed on the body that entered";
  ExpectSound(*v, "entered");
  for (int i = 0; i < 60 * 8 && !v->playerPuppetBehaviour->fullyRecovered; ++i) {
    Frame();
    ExpectSound(*v, "falling");
  }
  ASSERT_TRUE(v->playerPuppetBehaviour->fullyRecovered);
  for (int i = 0; i < 60 && v->puppet->inWorld(); ++i) Frame();
  EXPECT_FALSE(v->puppet->inWorld()) << "after the full recovery it leaves again";
}

TEST_F(PuppetLod, ACorpseFreezesOutOfTheWorldOnceItRestsOrAfterTheSettleLimit) {
  PlayerView* v = Soldier("Clubber", false, {0, 0, 0});
  Soldier("Swordsman", true, {0, 0, 30});
  Run(0.3f);
  v->Fall({0, 0.4f, 1}, 400);
  v->ReduceLife(1000);
  ASSERT_TRUE(v->isDead);
  for (int i = 0; i < 3 && !v->puppet->inWorld(); ++i) Frame();
  ASSERT_TRUE(v->puppet->inWorld()) << "the dying body falls simulated";
  float seconds = 0;
  while (seconds < 8 && v->puppet->inWorld()) {
    Frame();
    seconds += kFrame;
    ExpectSound(*v, "dying");
  }
  EXPECT_FALSE(v->puppet->inWorld());
  EXPECT_LE(seconds, v->puppet->deadSettleLimit + 0.5f);
  EXPECT_TRUE(v->puppet->isFrozen());
  const zen::Vec3 lies = Hips(*v);
  Run(1);
  EXPECT_LT(zen::Distance(Hips(*v), lies), 1e-4f) << "a frozen corpse stays where it lies";
  EXPECT_LT(Hips(*v).y, 0.5f) << "and it lies";
}

// The knock-over of the two swordsmen (docs/knockover): hit and thrown back, the lie, standing up,
// the full recovery: with the level of detail on as without it, frame by frame within centimetres.
TEST(PuppetLodFidelity, TheKnockOverTimelineIsTheSameWithTheLevelOfDetail) {
  struct Sample {
    zen::Vec3 hips[2];
    bool fallen[2], recovered[2];
  };
  auto run = [](bool lod) {
    zen::Random::InitState(7);
    Field f(lod);
    PlayerView* u[2] = {f.Soldier("Swordsman", true, {0, 0, -2}), f.Soldier("Swordsman", false, {0, 0, 2})};
    for (PlayerView* v : u) v->hp = 10000;
    f.Run(0.5f);
    f.StartBattle();
    std::vector<Sample> s;
    for (int i = 0; i < 60 * 5; ++i) {
      f.Frame();
      Sample k;
      for (int j = 0; j < 2; ++j) {
        k.hips[j] = Hips(*u[j]);
        k.fallen[j] = u[j]->playerPuppetBehaviour->hasFallen;
        k.recovered[j] = u[j]->playerPuppetBehaviour->fullyRecovered;
      }
      s.push_back(k);
    }
    return s;
  };
  const std::vector<Sample> on = run(true), off = run(false);
  auto firstFrame = [](const std::vector<Sample>& s, int j, bool fallen, bool value, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
      if ((fallen ? s[i].fallen[j] : s[i].recovered[j]) == value) return int(i);
    return -1;
  };
  float worst = 0;
  for (size_t i = 0; i < on.size(); ++i)
    for (int j = 0; j < 2; ++j) {
      zen::Vec3 d = on[i].hips[j] - off[i].hips[j];
      d.y = 0;
      worst = std::max(worst, d.Length());
    }
  EXPECT_LT(worst, 0.15f) << "the hips' path over the ground";
  for (int j = 0; j < 2; ++j) {
    const int fellOn = firstFrame(on, j, true, true, 0);
    const int fellOff = firstFrame(off, j, true, true, 0);
    ASSERT_GE(fellOff, 0) << "the blows land";
    EXPECT_EQ(fellOn, fellOff) << "hit at the same frame";
    EXPECT_NEAR(firstFrame(on, j, true, false, size_t(fellOn)),
                firstFrame(off, j, true, false, size_t(fellOff)), 2)
        << "stands up at the same time";
    const int upOn = firstFrame(on, j, false, true, size_t(fellOn));
    const int upOff = firstFrame(off, j, false, true, size_t(fellOff));
    ASSERT_GE(upOff, 0);
    EXPECT_NEAR(upOn, upOff, 6) << "fully recovered at the same time";
  }
}

// One blow, and two blows four frames apart (two swings landing together), on a standing soldier:
// the body flies the same path with the level of detail on as without it, and the second blow adds
// only what the flying body lacks of a blow's momentum, so it is not thrown twice as far. (Where a
// body comes to rest after sliding on the ground is not compared: a push changed by a thousandth
// moves that by as much as the level of detail does.)
TEST(PuppetLodFidelity, ABlowThrowsTheSameWithTheLevelOfDetailAndBlowsDoNotStack) {
  constexpr int kFlight = 30;  // frames of the flight, until the body meets the ground
  struct Throw {
    std::vector<zen::Vec3> path;
    float furthest = 0;
  };
  auto run = [](const char* kind, bool lod, int blows) {
    zen::Random::InitState(7);
    Field f(lod);
    PlayerView* v = f.Soldier(kind, true, {0, 0, 0});
    f.Soldier("Swordsman", false, {0, 0, 30});
    v->hp = 100000;
    f.Run(0.5f);
    Throw t;
    const zen::Vec3 from = Hips(*v);
    for (int i = 0; i < 60 * 3; ++i) {
      if (i == 0) v->Fall(zen::Vec3{-1, 0.3f, 0.2f}, 500);
      if (i == 4 && blows == 2) v->Fall(zen::Vec3{-1, 0.3f, -0.2f}, 500);
      f.Frame();
      t.path.push_back(Hips(*v));
      zen::Vec3 d = Hips(*v) - from;
      d.y = 0;
      t.furthest = std::max(t.furthest, d.Length());
    }
    return t;
  };
  for (const char* kind : {"Swordsman", "ShieldBearer", "Clubber"}) {
    Throw once[2], twice[2];
    for (int lod = 0; lod < 2; ++lod) {
      once[lod] = run(kind, lod == 1, 1);
      twice[lod] = run(kind, lod == 1, 2);
      EXPECT_GT(once[lod].furthest, 2.f) << kind << " lod " << lod;
      EXPECT_LT(twice[lod].furthest, 1.6f * once[lod].furthest) << kind << " lod " << lod << ": blows stack";
    }
    for (const Throw* t : {once, twice}) {
      const char* what = t == once ? " one blow" : " two blows";
      float worst = 0;
      for (size_t i = 0; i < kFlight; ++i) worst = std::max(worst, zen::Distance(t[0].path[i], t[1].path[i]));
      EXPECT_LT(worst, 0.05f) << kind << what << ": the flight";
      EXPECT_NEAR(t[1].furthest, t[0].furthest, 0.15f * t[0].furthest) << kind << what << ": how far";
    }
  }
}

// The melee duels (two against two, as the kinds' duel table fights them, and every kind against
// swordsmen) are won by the same side with the level of detail on as without it, most often over
// three seeds: a duel between close kinds turns on a few centimetres of one blow at some seed.
TEST(PuppetLodFidelity, TheMeleeDuelsAreWonByTheSameSide) {
  struct Duel {
    const char* self;
    const char* enemy;
  };
  static const Duel kDuels[] = {{"Samurai", "ShieldBearer"},
                                {"Berserker", "Boxer"},
                                {"MagicStickBearer", "Pitchforker"},
                                {"Clubber", "Samurai"},
                                {"Swordsman", "Clubber"},
                                {"Swordsman", "Boxer"},
                                {"Swordsman", "ShieldBearer"},
                                {"Swordsman", "Pitchforker"},
                                {"Swordsman", "Berserker"},
                                {"Swordsman", "Samurai"},
                                {"Swordsman", "MagicStickBearer"},
                                {"Samurai", "Berserker"}};
  // 1: our side won, -1: the enemy, 0: nobody in a minute.
  auto fight = [](const Duel& d, bool lod, int seed) {
    zen::Random::InitState(uint64_t(seed));
    Field f(lod);
    int raised = 0;
    BattleController::OnVictory.Add([&] { ++raised; });
    std::vector<PlayerView*> own;
    for (int i = 0; i < 2; ++i) own.push_back(f.Soldier(d.self, true, {-1.5f + 3.f * float(i), 0, -5}));
    for (int i = 0; i < 2; ++i) f.Soldier(d.enemy, false, {-1.5f + 3.f * float(i), 0, 5});
    f.Run(0.3f);
    f.StartBattle();
    for (int i = 0; i < 60 * 60 && raised == 0; ++i) f.Frame();
    if (!raised) return 0;
    return own[0]->isDead && own[1]->isDead ? -1 : 1;
  };
  for (const Duel& d : kDuels) {
    int off = 0, on = 0;
    for (int seed : {3, 4, 5}) {
      const int o = fight(d, false, seed);
      EXPECT_NE(o, 0) << d.self << " against " << d.enemy << ": decided, seed " << seed;
      off += o;
      on += fight(d, true, seed);
    }
    EXPECT_EQ(on > 0, off > 0) << d.self << " against " << d.enemy << ": " << off << " with it off, " << on
                               << " with it on";
  }
}

// A crowd through many blows, falls, get-ups and deaths, with a small budget of simulated
// ragdolls so that corpses freeze early: every body stays sound at every frame, and a corpse
// frozen by the budget lies.
TEST_F(PuppetLod, ACrowdThroughManyFallsAndDeathsKeepsEveryBodySound) {
  static const char* const kTroops[] = {"Swordsman",    "Clubber",     "Boxer",
                                        "ShieldBearer", "Pitchforker", "Samurai"};
  auto& system = world->GetOrAddSubsystem<zen::PuppetSystem>();
  system.SetSimulatedBudget(4);
  zen::Random::InitState(11);
  std::vector<PlayerView*> units;
  for (int i = 0; i < 12; ++i) {
    const bool self = i % 2 == 0;
    units.push_back(Soldier(kTroops[i % 6], self, {float(i / 2) * 1.6f - 4, 0, self ? -1.5f : 1.5f}));
    units.back()->hp = 100000;
  }
  Run(0.3f);
  StartBattle();
  int falls = 0, deaths = 0, frame = 0, recoveries = 0;
  std::vector<bool> wasRecovered(units.size(), true);
  std::set<const PlayerView*> offField;
  for (; frame < 60 * 14; ++frame) {
    if (frame % 15 == 0) {  // a blow on someone standing four times a second
      PlayerView* v = units[size_t(zen::Random::Range(0, int(units.size())))];
      if (!v->isDead) {
        // Thrown about, but towards the middle: the field has edges to fall off.
        zen::Vec3 home = -Hips(*v);
        home.y = 0;
        const zen::Vec3 d =
            home.Normalized() + zen::Vec3{zen::Random::Range(-0.7f, 0.7f), zen::Random::Range(0.1f, 0.6f),
                                          zen::Random::Range(-0.7f, 0.7f)};
        v->Fall(d, zen::Random::Range(200.f, 600.f));
        ++falls;
      }
    }
    if (frame % 120 == 100 && deaths < 5) {  // and a death every two seconds
      for (PlayerView* v : units)
        if (!v->isDead && v->self == (deaths % 2 == 0)) {
          v->ReduceLife(1000000);
          ++deaths;
          break;
        }
    }
    Frame();
    ASSERT_EQ(physics().lostBodyCount(), 0) << "no body left the simulation, frame " << frame;
    int simulatedDead = 0;
    for (PlayerView* v : units) {
      // The field's edges are 20 m out: a body thrown past them falls, and is left to fall.
      const zen::Vec3 hips = v->puppet->muscles()[0].transform->position();
      if (std::fabs(hips.x) > 19.5f || std::fabs(hips.z) > 19.5f) offField.insert(v);
      ExpectSound(*v, ("frame " + std::to_string(frame)).c_str(), !offField.count(v));
      if (v->puppet->isFrozen() && !offField.count(v))
        ASSERT_LT(hips.y, 0.6f) << "a corpse freezes lying, not where it stood, frame " << frame;
      // A corpse that has fallen (it rested, it lies still, or it has been falling long enough) is
      // the budget's.
      const bool fallen = v->puppet->restingTime() > 0 ||
                          v->puppet->deadTime() >= zen::PuppetSystem::FALL_SECONDS ||
                          (v->puppet->deadTime() >= zen::PuppetSystem::LIE_SECONDS && v->puppet->Lies());
      if (v->isDead && v->puppet->isSimulated() && fallen) ++simulatedDead;
    }
    for (size_t i = 0; i < units.size(); ++i) {
      const bool now = units[i]->playerPuppetBehaviour->fullyRecovered;
      recoveries += now && !wasRecovered[i] ? 1 : 0;
      wasRecovered[i] = now;
    }
    int simulatedLiving = 0;
    for (PlayerView* v : units) simulatedLiving += !v->isDead && v->puppet->isSimulated() ? 1 : 0;
    EXPECT_LE(simulatedDead, std::max(0, 4 - simulatedLiving) + 1) << "corpses beyond the budget freeze";
  }
  int out = 0;
  for (PlayerView* v : units) out += !v->puppet->inWorld() ? 1 : 0;
  EXPECT_GT(falls, 30);
  EXPECT_EQ(deaths, 5);
  EXPECT_GT(system.budgetFreezes(), 0);
  EXPECT_GT(out, 0) << "standing and frozen bodies are out of the world again";
  EXPECT_GT(recoveries, 5) << "units got up and recovered between the blows";
}

}  // namespace
}  // namespace battle_test
