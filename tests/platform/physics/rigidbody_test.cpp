/*
 * Checks how rigid bodies answer forces, explosions, kinematic moves, constraints, sleep and
 * changes of mode, by comparing transforms and velocities with hand-computed values. A test builds
 * its objects, advances the simulation with Steps, and reads the results back from the Transform
 * or the Rigidbody. A step lasts 0.02 s, so 25 steps are half a second and 50 are one second; the
 * expected numbers depend on that length. Gravity is switched off where it would blur the quantity
 * being measured.
 */
#include "physics_fixture.h"

namespace zen::test {
namespace {

using RigidbodyTest = PhysicsTest;

struct ForceCase {
  const char* name;
  ForceMode mode;
  float expectedDv;  // for a 2 kg body given a vector of length 4
};

// Runs one body through the four force modes. Impulse and Force divide by the mass, VelocityChange
// and Acceleration do not; Force and Acceleration are also scaled by the step length. For mass 2
// and length 4 this gives 4 / 2 = 2, 4, 4 / 2 * 0.02 = 0.04 and 4 * 0.02 = 0.08.
class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityByTheExpectedAmount) {
  GameObject* g = Ball("Ball", {0, 5, 0}, 0.5f, 2.f);
  auto* rb = g->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  Steps(1);
  rb->AddForce({4, 0, 0}, GetParam().mode);
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, GetParam().expectedDv, 1e-4f);
  // A force that stayed applied would keep adding speed: the Force case would read 0.16 after four
  // steps instead of 0.04.
  Steps(3);
  EXPECT_NEAR(rb->velocity().x, GetParam().expectedDv, 1e-4f) << "forces last one step only";
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Impulse", ForceMode::Impulse, 2.f},  // J / m
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 4.f},
                                           ForceCase{"Force", ForceMode::Force, 0.04f},  // F / m * dt
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 0.08f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExplosionCase {
  const char* name;
  float distance;  // from the explosion centre to the ball's centre (radius 0.5)
  float radius;
  float expectedDv;
};

// The falloff is measured to the nearest point of the ball, not its centre. In the Half case the
// centre is 3 m away and the surface 2.5 m, so half of the impulse of 10 arrives and the 2 kg ball
// gains 2.5 m/s. OutOfReach has its surface at 5.5, beyond the radius of 5. A radius of 0 means
// unlimited reach at full strength.
class ExplosionTest : public PhysicsTest, public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionTest, FallsOffLinearlyFromTheNearestPoint) {
  GameObject* g = Ball("Ball", {GetParam().distance, 5, 0}, 0.5f, 2.f);
  auto* rb = g->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  Steps(1);
  // The blast centre is level with the ball and the upwards modifier is 0, so the push is purely
  // along x.
  rb->AddExplosionForce(10, {0, 5, 0}, GetParam().radius, 0, ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, GetParam().expectedDv, 1e-3f);
  EXPECT_NEAR(rb->velocity().y, 0.f, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().Length(), 0.f, 1e-4f) << "the push points through the centre";
}

INSTANTIATE_TEST_SUITE_P(Falloff, ExplosionTest,
                         ::testing::Values(ExplosionCase{"Near", 1.5f, 5.f,
                                                         10 * (1 - 1.f / 5) / 2},  // nearest point 1 m away
                                           ExplosionCase{"Half", 3.f, 5.f, 10 * (1 - 2.5f / 5) / 2},
                                           ExplosionCase{"OutOfReach", 6.f, 5.f, 0.f},
                                           ExplosionCase{"NoRadiusNoFalloff", 20.f, 0.f, 10.f / 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, ExplosionUpwardsModifierLifts) {
  GameObject* g = Ball("Ball", {3, 5, 0});
  auto* rb = g->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  Steps(1);
  // The blast is again level with the ball, so any upward speed can only come from the upwards
  // modifier of 2.
  rb->AddExplosionForce(10, {0, 5, 0}, 10, 2, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_GT(rb->velocity().y, 1.f);
  EXPECT_GT(rb->velocity().x, 1.f);
}

TEST_F(RigidbodyTest, KinematicBodyMovedByTheGamePushesDynamicBodies) {
  Ground();
  GameObject* pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
  auto* prb = pusher->AddComponent<Rigidbody>();
  prb->SetKinematic(true);
  GameObject* crate = GameObject::Create("Crate");
  crate->transform().SetPosition({0, 0.5f, 0});
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>();
  Steps(5);
  // Moves the pusher 100 * 0.05 = 5 m, from -3 to 2, in small moves with a step after each, so
  // that it meets the crate on the way instead of jumping past it.
  for (int i = 0; i < 100; ++i) {
    pusher->transform().SetPosition(pusher->transform().position() + Vec3{0.05f, 0, 0});
    Steps(1);
  }
  float px = pusher->transform().position().x;
  EXPECT_NEAR(px, 2.f, 1e-3f) << "the kinematic body goes exactly where the game puts it";
  // Two 1 m boxes touching face to face have their centres 1 m apart; 0.9 leaves a little room for
  // contact overlap.
  EXPECT_GT(crate->transform().position().x, px + 0.9f) << "the crate was pushed ahead";
}

TEST_F(RigidbodyTest, KinematicMovePositionTravelsDuringTheStep) {
  GameObject* g = Box("Mover", {0, 5, 0}, {1, 1, 1});
  auto* rb = g->AddComponent<Rigidbody>();
  rb->SetKinematic(true);
  Steps(1);
  // MovePosition only sets a target. The next step carries the body there and gives it the
  // matching velocity, 0.1 / 0.02 = 5 m/s, whereas writing the transform takes effect at once.
  rb->MovePosition({0.1f, 5, 0});
  EXPECT_NEAR(g->transform().position().x, 0.f, 1e-6f) << "not before the step";
  Steps(1);
  EXPECT_NEAR(g->transform().position().x, 0.1f, 1e-5f);
  EXPECT_NEAR(rb->velocity().x, 5.f, 1e-3f) << "0.1 m in 0.02 s";
}

TEST_F(RigidbodyTest, ChildCollidersMoveWithTheirParentBody) {
  Ground();
  GameObject* body = GameObject::Create("Body");
  body->transform().SetPosition({0, 3, 0});
  auto* rb = body->AddComponent<Rigidbody>();
  // The body has no collider of its own; its shape is made of the two child spheres, which must
  // attach to the parent's Rigidbody instead of counting as static colliders.
  GameObject* left = GameObject::Create("Left", &body->transform());
  left->transform().SetLocalPosition({-1, 0, 0});
  left->AddComponent<SphereCollider>()->SetRadius(0.5f);
  GameObject* right = GameObject::Create("Right", &body->transform());
  right->transform().SetLocalPosition({1, 0, 0});
  right->AddComponent<SphereCollider>()->SetRadius(0.5f);
  Steps(1);
  EXPECT_EQ(left->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
  EXPECT_EQ(world.GetSubsystem<PhysicsWorld>()->staticCount(), 1) << "only the ground is static";
  // Falling the 2.5 m to the ground takes about 0.7 s, or 36 steps; the rest of the 3 s lets the
  // dumbbell settle.
  Steps(150);
  // Both spheres rest on the ground: the dumbbell lies level at sphere height.
  EXPECT_NEAR(left->transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(right->transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(body->transform().position().y, 0.5f, 0.03f);
  // The children start at local x -1 and 1, and a rigid body must keep them 2 m apart through the
  // fall and the impact.
  EXPECT_NEAR(Distance(left->transform().position(), right->transform().position()), 2.f, 1e-3f);
  // A ray straight down onto the right sphere reports that child collider and the parent body.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(right->transform().position() + Vec3{0, 3, 0}, Vec3::Down(), hit));
  EXPECT_EQ(hit.collider, right->GetComponent<SphereCollider>());
  EXPECT_EQ(hit.rigidbody, rb);
}

TEST_F(RigidbodyTest, KinematicSwitchTakesEffectAtOnce) {
  GameObject* g = Ball("Ball", {0, 5, 0});
  auto* rb = g->GetComponent<Rigidbody>();
  rb->SetKinematic(true);
  Steps(25);
  EXPECT_FLOAT_EQ(g->transform().position().y, 5.f) << "kinematic: gravity does not move it";
  g->transform().SetPosition({0, 4, 0});  // the game puts it somewhere else, then lets go
  rb->SetKinematic(false);
  Steps(25);
  float fallen = 4.f - g->transform().position().y;
  // Half a second of free fall is 1.226 m by the formula. Stepping velocity before position gives
  // 9.81 * 0.02 * 0.02 * 325 = 1.275 over 25 steps, which the tolerance of 0.1 covers.
  EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.5f * 0.5f, 0.1f) << "falls from where the game left it";
  rb->SetKinematic(true);
  // Read right after the switch and before any step, so even one more step of falling would show.
  float y = g->transform().position().y;
  Steps(10);
  EXPECT_FLOAT_EQ(g->transform().position().y, y);
}

TEST_F(RigidbodyTest, GravitySwitchTakesEffectAtOnce) {
  GameObject* g = Ball("Ball", {0, 5, 0});
  auto* rb = g->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  Steps(25);
  EXPECT_FLOAT_EQ(g->transform().position().y, 5.f);
  rb->SetUseGravity(true);
  Steps(1);
  // One step of gravity from rest gives 0.1962 m/s; speed gathered during the 25 steps without
  // gravity would show up here.
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-4f);
  rb->SetUseGravity(false);
  Vec3 v = rb->velocity();
  Steps(5);
  EXPECT_EQ(rb->velocity(), v) << "no gravity, no drag: the velocity holds";
}

TEST_F(RigidbodyTest, FrozenAxesDoNotMove) {
  GameObject* g = Ball("Ball", {0, 5, 0});
  auto* rb = g->GetComponent<Rigidbody>();
  rb->SetConstraints(RigidbodyConstraints(FreezePositionY | FreezeRotation));
  Steps(1);
  // The impulse pushes up and along z, and acts 0.5 m off centre, so an unconstrained ball would
  // rise and spin. With Y and rotation frozen only the z motion may remain, and gravity must not
  // lower the ball either.
  rb->AddForceAtPosition({0, 10, 10}, {0.5f, 5, 0}, ForceMode::Impulse);
  Steps(10);
  EXPECT_FLOAT_EQ(g->transform().position().y, 5.f);
  EXPECT_GT(g->transform().position().z, 0.5f);
  EXPECT_EQ(rb->angularVelocity(), Vec3{});
}

TEST_F(RigidbodyTest, SleepsAtRestAndWakesOnAPush) {
  Ground();
  GameObject* g = Ball("Ball", {0, 0.5f, 0});
  auto* rb = g->GetComponent<Rigidbody>();
  Steps(200);
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddForce({0, 0, 3}, ForceMode::VelocityChange);
  // Checked before the next step: adding the force must wake the body by itself.
  EXPECT_FALSE(rb->IsSleeping());
  Steps(5);
  // At 3 m/s five steps cover at most 0.3 m; the lower bound allows for losses to the ground.
  EXPECT_GT(g->transform().position().z, 0.1f);
}

TEST_F(RigidbodyTest, MovingAStaticColliderMovesIt) {
  GameObject* wall = Box("Wall", {0, 0, 0}, {1, 1, 1});
  Steps(1);
  // There is no step after the move, so the rays show that queries pick up the new transform of a
  // static collider, and that nothing is left at the old place.
  wall->transform().SetPosition({10, 0, 0});
  EXPECT_TRUE(Physics::Raycast({10, 5, 0}, Vec3::Down(), 10.f));
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec3::Down(), 10.f));
}

TEST_F(RigidbodyTest, TransformFollowsTheBodyAfterEveryStep) {
  GameObject* g = Ball("Ball", {0, 10, 0});
  Steps(1);
  float v = 9.81f * 0.02f;
  // The speed after one step is 0.1962, so the drop is 0.1962 * 0.02 = 0.0039 m. Moving before
  // updating the speed would give no drop at all, and the tolerance is fine enough to tell.
  EXPECT_NEAR(g->transform().position().y, 10.f - v * 0.02f, 1e-5f) << "semi-implicit Euler: v first, then x";
}

// A kinematic body with no solid shape of its own (an anchor, the holder of a weapon's trigger)
// makes no pairs, so the step leaves its box alone. What it carries must still follow it, it is no
// body lost to the simulation, and it takes part again once it gets a solid shape or turns dynamic.
enum class ShapelessChange { GetsASolidShape, TurnsDynamic };
class ShapelessKinematicTest : public PhysicsTest, public ::testing::WithParamInterface<ShapelessChange> {
 protected:
  PhysicsWorld& physics() { return world.GetOrAddSubsystem<PhysicsWorld>(); }
};

TEST_P(ShapelessKinematicTest, LeavesTheBoxUpdatesYetCarriesItsTriggerAndComesBackWhenItMust) {
  Box("Wall", {3, 1, 0}, {1, 2, 2});
  GameObject* holder = GameObject::Create("Holder");
  holder->transform().SetPosition({0, 1, 0});
  auto* rb = holder->AddComponent<Rigidbody>();
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  GameObject* blade = Box("Blade", {0, 1, 0}, {0.2f, 0.2f, 0.2f}, true);
  blade->transform().SetParent(&holder->transform());
  auto* log = blade->AddComponent<ContactLog>();
  Steps(2);
  EXPECT_EQ(physics().activeObjectCount(), 1) << "the blade's box is updated, the holder's is not";
  // The wall starts at x = 2.5 and the blade reaches 0.1 past its centre, so they overlap only at
  // x = 3. Going out and back must therefore log exactly one enter and one exit.
  for (float x : {1.f, 2.f, 3.f, 2.f, 1.f, 0.f}) {
    holder->transform().SetPosition({x, 1, 0});
    Steps(1);
  }
  EXPECT_EQ(log->entries, (std::vector<std::string>{"TriggerEnter:Wall", "TriggerExit:Wall"}))
      << "the blade went where its holder went";
  EXPECT_EQ(physics().lostBodyCount(), 0);

  if (GetParam() == ShapelessChange::GetsASolidShape) {
    holder->AddComponent<BoxCollider>()->SetSize({2, 0.2f, 2});
    GameObject* ball = Ball("Ball", {0, 2, 0});
    Steps(50);
    // The plate's top is at 1 + 0.1 = 1.1, so a ball of radius 0.5 rests near 1.6. Without the new
    // shape in the simulation, one second of falling would take it far below 1.5.
    EXPECT_GT(ball->transform().position().y, 1.5f) << "the ball rests on the holder's new plate";
    // The holder now counts as well, along with the blade and the ball.
    EXPECT_EQ(physics().activeObjectCount(), 3);
  } else {
    rb->SetKinematic(false);
    // Gravity was turned off during the set-up, so becoming dynamic alone would leave the holder
    // hanging.
    rb->SetUseGravity(true);
    Steps(25);
    EXPECT_NEAR(1.f - holder->transform().position().y, 0.5f * 9.81f * 0.5f * 0.5f, 0.1f) << "it falls";
  }
  EXPECT_EQ(physics().lostBodyCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, ShapelessKinematicTest,
                         ::testing::Values(ShapelessChange::GetsASolidShape, ShapelessChange::TurnsDynamic),
                         [](const auto& info) {
                           return info.param == ShapelessChange::GetsASolidShape ? "GetsASolidShape"
                                                                                 : "TurnsDynamic";
                         });

}  // namespace
}  // namespace zen::test
