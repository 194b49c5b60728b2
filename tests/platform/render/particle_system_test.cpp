/*
 * Steps a particle system at 60 frames a second and checks how many particles live, when it counts
 * as playing or stopped, and how particles start and move. The fixture turns off automatic play
 * and steady emission, so a test sees just what it switches on, through Play and Run or directly
 * through Emit.
 */
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace zen {
namespace {

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    ps = GameObject::Create("fx")->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->Stop(true);
    ps->rateOverTime = 0;
    ps->startLifetime = 0.5f;
  }
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 0.1 seconds gives 6 frames.
    for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) world.Frame(1 / 60.f);
  }
  World world;
  ParticleSystem* ps = nullptr;
};

TEST_F(ParticleTest, BurstEmitsItsCountAndDiesAfterItsLifetime) {
  ps->bursts = {{0, 25}};
  ps->duration = 0.2f;  // the system counts as playing until its cycle ends and its particles die
  ps->Play();
  Run(0.1f);
  EXPECT_EQ(ps->particleCount(), 25);
  EXPECT_TRUE(ps->isPlaying());
  Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, RateEmitsOverTheCycleOnly) {
  ps->rateOverTime = 40;
  ps->duration = 0.5f;
  ps->startLifetime = 5;
  ps->Play();
  Run(1.f);
  EXPECT_NEAR(ps->particleCount(), 20, 1);  // 40 per second for half a second
  ps->looping = true;
  // The first run's 20 particles live for 5 seconds, so without clearing them the count below
  // would be near 60.
  ps->Stop(true);
  ps->Play();
  Run(1.f);
  EXPECT_NEAR(ps->particleCount(), 40, 2);
}

TEST_F(ParticleTest, StopKeepsLiveParticlesUnlessCleared) {
  ps->bursts = {{0, 10}};
  ps->startLifetime = 2;
  ps->Play();
  Run(0.1f);
  ps->Stop();
  // Between playing and stopped lies a third state, in which emission has ended but particles
  // remain.
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isStopped());  // particles still alive
  EXPECT_EQ(ps->particleCount(), 10);
  ps->Clear();
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, GravityPullsParticlesDown) {
  ps->shape = ParticleShape::Point;
  ps->transform().SetRotation(Quat::Euler(-90, 0, 0));  // forward = up
  ps->startSpeed = 5;
  ps->gravityModifier = 1;
  ps->startLifetime = 3;
  ps->Emit(1);
  ASSERT_EQ(ps->particleCount(), 1);
  EXPECT_NEAR(ps->particles()[0].velocity.y, 5, 1e-4f);
  Run(1.f);
  // One second of gravity turns 5 up into 4.81 down.
  EXPECT_NEAR(ps->particles()[0].velocity.y, 5 - 9.81f, 0.05f);
}

TEST_F(ParticleTest, ShapesEmitWhereTheySay) {
  ps->shape = ParticleShape::Sphere;
  ps->shapeRadius = 2;
  ps->maxParticles = 300;
  ps->Emit(300);
  for (const auto& p : ps->particles()) {
    EXPECT_LE(p.position.Length(), 2.0001f);
    // Position doubles as the direction from the centre, as the system sits at the origin.
    EXPECT_GT(Dot(p.position, p.velocity), -1e-4f);  // outwards
  }
  ps->Clear();
  ps->shape = ParticleShape::Cone;
  ps->shapeAngle = 20;
  ps->Emit(300);
  for (const auto& p : ps->particles()) EXPECT_LE(Angle(p.velocity, Vec3::Forward()), 20.01f);
}

TEST_F(ParticleTest, EffectsDoNotShiftTheGameRandomSequence) {
  Random::InitState(7);
  const int expected = Random::Range(0, 1000000);
  Random::InitState(7);
  // Had Emit drawn from the seeded generator, the next number would differ from the expected one.
  ps->Emit(50);
  EXPECT_EQ(Random::Range(0, 1000000), expected);
}

}  // namespace
}  // namespace zen
