/*
 * Runs soldiers through simulated frames and checks how the physical muscles relate to the
 * animated bones: when they hold the pose, fall, follow kinematically or leave the physics world.
 * A test typically poses bones or changes the puppet, steps the world by 0.02 s frames, then
 * compares muscles with their targets. Bones show the simulated pose during rendering and are
 * normally restored afterwards, so a render probe samples them mid-frame. Small recorder
 * components log contacts and behaviour hooks, whose order is part of the contract. The last group
 * turns on level of detail, where a ragdoll may be absent from the world until something wakes it.
 */
#include <string>
#include <vector>

#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/puppet/center_of_mass_tracker.h"
#include "platform/puppet/muscle_collision_receiver.h"
#include "platform/puppet/puppet_event.h"
#include "platform/puppet/puppet_fixture.h"
#include "platform/puppet/puppet_system.h"
#include "platform/scene/messages.h"

namespace zen::test {
namespace {

using B = HumanoidRig;

// Height above the ground as well, because the fixture's ground box is 1 thick and centred at
// -0.5, which puts its top at y = 0.
float Height(const Transform& t) { return t.position().y; }

/// Swings the arms and bends a knee, as an animation would.
void Animate(Soldier& s, float t) {
  s.bone(B::LeftUpperArm).SetLocalRotation(Quat::Euler(40 * std::sin(t * 3), 0, 0));
  s.bone(B::RightUpperArm).SetLocalRotation(Quat::Euler(-40 * std::sin(t * 3), 0, 0));
  // Stays between -50 and -10 degrees, so the joint remains bent one way throughout the swing.
  s.bone(B::LeftForearm).SetLocalRotation(Quat::Euler(-30 - 20 * std::sin(t * 3), 0, 0));
  s.bone(B::Head).SetLocalRotation(Quat::Euler(0, 30 * std::sin(t * 2), 0));
}

class PuppetTest : public PuppetFixture {
 protected:
  /// Pushes the soldier's chest forward hard enough to throw a loosely pinned body over.
  void Push(Soldier& s, float impulse = 150) { s.puppet->AddForce(B::Spine, Vec3{0, 0.2f, 1} * impulse); }
};

// Measures the worst distance between muscle and bone over one second of moving animation, with
// the body kept under the drives instead of being placed on the bones.
TEST_F(PuppetTest, FirmlyPinnedSimulatedBodyHoldsTheAnimatedPose) {
  Soldier s = MakeSoldier();
  s.puppet->kinematicWhenSettled = false;  // keep it simulated: this is about the drives
  float worst = 0;
  for (int i = 0; i < 50; ++i) {
    Animate(s, i * 0.02f);
    Step();
    // The first six frames are not judged: Animate turns the forearm to -30 degrees at once on
    // frame 0, and the drives need a moment to catch up with that jump.
    if (i > 5) worst = std::max(worst, PoseError(*s.puppet));
  }
  // Guards the premise: a body that follows kinematically would pass the pose check without the
  // drives doing anything.
  EXPECT_FALSE(s.puppet->isFollowing());
  EXPECT_LT(worst, 0.05f);
}

// Takes one body through standing, falling and getting up, reading the tilt from the centre of
// mass tracker at each stage: under 5 degrees, over 60, then under 10 again.
TEST_F(PuppetTest, LooselyPinnedBodyFallsWhenPushedAndStandsUpAtFullPin) {
  Soldier s = MakeSoldier();
  CenterOfMassTracker com;
  com.Initiate(*s.puppet, ~0);
  Step(10);
  EXPECT_LT(com.angle(), 5.f);
  s.puppet->SetPinWeight(0.5f);
  Step(25);
  EXPECT_GT(Height(s.muscle(B::Hips)), 0.85f) << "stands at 0.5 while undisturbed";
  // With the default strength of 150 this passes a force of {0, 30, 150}: mostly forward, with a
  // little lift.
  Push(s);
  Step(100);
  // Hips and head must both be low; a body that only sank to its knees would still have its head
  // above 0.4.
  EXPECT_LT(Height(s.muscle(B::Hips)), 0.4f);
  EXPECT_LT(Height(s.muscle(B::Head)), 0.4f);
  EXPECT_GT(com.angle(), 60.f);

  s.puppet->SetPinWeight(1);
  float highestHead = 0;
  for (int i = 0; i < 100; ++i) {
    Step();
    // The peak is sampled on each step because the final pose alone would hide a body that shot up
    // and then settled.
    highestHead = std::max(highestHead, Height(s.muscle(B::Head)));
  }
  EXPECT_LT(PoseError(*s.puppet), 0.05f);
  EXPECT_LT(com.angle(), 10.f);
  EXPECT_LT(highestHead, 1.6f) << "got up without being thrown upwards";
}

TEST_F(PuppetTest, DeadBodyCrumplesAndNeverStandsUp) {
  Soldier s = MakeSoldier();
  Step(5);
  s.puppet->SetState(Puppet::State::Dead);
  // Full pin weight is what raised the living body in the previous test; after death it must have
  // no such effect.
  s.puppet->SetPinWeight(1);
  float highestHips = 0;
  // These two seconds let the body fall. The hips are measured only in the three seconds that
  // follow, so their standing height does not count.
  Step(100);
  for (int i = 0; i < 150; ++i) {
    Step();
    highestHips = std::max(highestHips, Height(s.muscle(B::Hips)));
  }
  EXPECT_LT(highestHips, 0.4f);
  // Initiated after the fall and read without another step, so the angle describes the body as it
  // lies: 75 to 105 degrees passes.
  CenterOfMassTracker com;
  com.Initiate(*s.puppet, ~0);
  EXPECT_NEAR(com.angle(), 90.f, 15.f);
}

TEST_F(PuppetTest, DeadBodyFromKinematicModeIsSimulated) {
  Soldier s = MakeSoldier();
  s.puppet->SetMode(Puppet::Mode::Kinematic);
  Step(5);
  s.puppet->SetState(Puppet::State::Dead);
  Step(150);
  // The test sets Kinematic and then only the Dead state, so it is the death that must have
  // switched the mode to Active.
  EXPECT_EQ(s.puppet->mode(), Puppet::Mode::Active);
  EXPECT_LT(Height(s.muscle(B::Hips)), 0.4f);
}

TEST_F(PuppetTest, KinematicModeFollowsTheBonesExactly) {
  Soldier s = MakeSoldier();
  s.puppet->SetMode(Puppet::Mode::Kinematic);
  Step();
  // By the last round the root has moved to x = 0.95 and the hips have rolled 380 degrees, more
  // than a full turn. The checks read the rigidbodies, so the physics side has to keep up, not
  // just the transforms.
  for (int i = 0; i < 20; ++i) {
    Animate(s, i * 0.1f);
    s.rig.root->SetPosition({i * 0.05f, 0, 0});
    s.bone(B::Hips).SetLocalRotation(Quat::Euler(0, 0, 20.f * i));  // even poses a body could not hold
    Step();
    for (auto& m : s.puppet->muscles()) {
      EXPECT_LT(Distance(m.rigidbody->position(), m.target->position()), 1e-4f);
      EXPECT_LT(Angle(m.rigidbody->rotation(), m.target->rotation()), 0.05f);
      EXPECT_TRUE(m.rigidbody->isKinematic());
    }
  }
}

TEST_F(PuppetTest, DisabledModeRemovesTheMusclesFromTheSimulation) {
  Soldier s = MakeSoldier();
  Step();
  // Only the muscles count as bodies: the ground has a collider but no Rigidbody.
  EXPECT_EQ(physics().bodyCount(), B::Count);
  s.puppet->SetMode(Puppet::Mode::Disabled);
  Step();
  EXPECT_EQ(physics().bodyCount(), 0);
  EXPECT_EQ(physics().jointCount(), 0);
  // Back to active: the muscles reappear on the bones, which moved meanwhile.
  s.rig.root->SetPosition({3, 0, 0});
  // Steps once while still disabled, so the bones are 3 m from where the muscles left the
  // simulation. One step after returning, the error is under 2 cm, which means the muscles were
  // placed on the bones rather than pulled there.
  Step();
  s.puppet->SetMode(Puppet::Mode::Active);
  Step();
  EXPECT_EQ(physics().bodyCount(), B::Count);
  EXPECT_LT(PoseError(*s.puppet), 0.02f);
}

/// Records the head bone's world position while the frame is rendered.
// Lying is down and still: not standing, not while the body falls or flies, and a corpse comes
// to lie within about a second of its death.
TEST_F(PuppetTest, ABodyLiesOnlyOnceItIsDownAndStill) {
  Soldier s = MakeSoldier();
  Step(5);
  EXPECT_FALSE(s.puppet->Lies()) << "standing";
  s.puppet->SetState(Puppet::State::Dead);
  Step(10);
  EXPECT_FALSE(s.puppet->Lies()) << "falling";
  // Starts at 10 to include the steps already run since death, so the limit of 75 steps is 1.5 s
  // after dying. The bound of 150 ends the loop if the body never comes to lie.
  int steps = 10;
  for (; steps < 150 && !s.puppet->Lies(); ++steps) Step();
  EXPECT_LT(steps, 75) << "down and still within a second and a half";
  EXPECT_LT(s.muscle(B::Hips).position().y, 0.4f) << "it lies";
  s.puppet->AddForce(B::Hips, {0, 400, 0});
  Step();
  EXPECT_FALSE(s.puppet->Lies()) << "thrown";
}

// Samples a bone while the frame renders, the moment at which the mapped pose is visible. The bone
// must be set before the next frame, since Render dereferences it unchecked.
struct RenderProbe : Subsystem {
  Transform* bone = nullptr;
  Vec3 seen;
  void Render() override { seen = bone->position(); }
};

TEST_F(PuppetTest, MappingWeightBlendsTheVisibleBonesFromAnimatedToSimulated) {
  Soldier s = MakeSoldier();
  auto& probe = world->GetOrAddSubsystem<RenderProbe>();
  probe.bone = &s.bone(B::Head);
  Step(5);
  s.puppet->SetState(Puppet::State::Dead);
  Step(100);
  Vec3 animated = s.bone(B::Head).position();  // between frames the bones hold the animated pose
  Vec3 simulated = s.muscle(B::Head).position();
  // The checks below divide by this distance, so the two poses must lie well apart for the ratio
  // to mean anything.
  ASSERT_GT(Distance(animated, simulated), 1.f);

  struct Case {
    float weight;
    float towardsSimulated;
  };
  // The ratio is 0 when the rendered head is at the animated place and 1 when it is as far away as
  // the simulated one. At 0.5 with the poses 1.5 m apart, the head must be drawn 0.6 to 0.9 m from
  // the animated place.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{0.5f, 0.5f}}) {
    s.puppet->SetMappingWeight(c.weight);
    Step();
    EXPECT_NEAR(Distance(probe.seen, animated) / Distance(animated, simulated), c.towardsSimulated, 0.1f)
        << "mapping " << c.weight;
    EXPECT_LT(Distance(s.bone(B::Head).position(), animated), 1e-4f)
        << "animated pose restored after the frame";
  }
}

TEST_F(PuppetTest, UndisturbedBodyFollowsKinematicallyUntilSomethingHitsIt) {
  Soldier s = MakeSoldier();
  s.puppet->SetPinWeight(0.5f);
  Step(2);
  EXPECT_TRUE(s.puppet->isFollowing());
  for (auto& m : s.puppet->muscles()) EXPECT_TRUE(m.rigidbody->isKinematic());

  // Starts 1.5 m behind the soldier at chest height. At 12 m/s it covers 0.24 m a step, so it
  // arrives well within the 30 steps allowed below.
  GameObject* ball = GameObject::Create("Ball");
  ball->transform().SetPosition({0, 1.3f, -1.5f});
  ball->AddComponent<SphereCollider>()->SetRadius(0.15f);
  auto* rb = ball->AddComponent<Rigidbody>();
  rb->SetMass(20);
  rb->SetVelocity({0, 0, 12});
  for (int i = 0; i < 30 && s.puppet->isFollowing(); ++i) Step();
  EXPECT_FALSE(s.puppet->isFollowing()) << "a dynamic body touching it makes it simulated";
  Destroy(ball);
  Step(100);
  // Full pin weight lets the body get up again; following resumes only once the muscles are back
  // on their targets, hence the three seconds.
  s.puppet->SetPinWeight(1);
  Step(150);
  EXPECT_TRUE(s.puppet->isFollowing()) << "standing on its targets again, it follows kinematically";
}

TEST_F(PuppetTest, LowPinWeightOrDeathEndKinematicFollowing) {
  struct Case {
    const char* name;
    void (*act)(Puppet&);
  };
  for (Case c : {Case{"pin 0", [](Puppet& p) { p.SetPinWeight(0); }},
                 Case{"dead", [](Puppet& p) { p.SetState(Puppet::State::Dead); }}}) {
    // A new soldier for each case, since both actions change the puppet's state. The old one is
    // destroyed and a step run, so the next stands alone at the same spot.
    Soldier s = MakeSoldier();
    Step(2);
    ASSERT_TRUE(s.puppet->isFollowing()) << c.name;
    c.act(*s.puppet);
    Step();
    EXPECT_FALSE(s.puppet->isFollowing()) << c.name;
    Destroy(s.root);
    Step();
  }
}

// Shows that a hit takes effect in two stages: the weights and the following state change at once,
// before any step, while the push shows in the positions some steps later.
TEST_F(PuppetTest, MuscleHitUnpinsTheMuscleAndItsNeighboursAndPushesIt) {
  Soldier s = MakeSoldier();
  Step(2);
  auto* receiver = s.muscle(B::LeftUpperArm).gameObject().GetComponent<MuscleCollisionReceiver>();
  ASSERT_NE(receiver, nullptr);
  Vec3 before = s.muscle(B::LeftUpperArm).position();
  receiver->Hit(6, {0, 0, 40}, before);
  auto& muscles = s.puppet->muscles();
  // The hit of 6 takes 0.6 from the struck muscle and half of that, 0.3, from those next to it.
  // The other upper arm is further away and keeps its full weight.
  EXPECT_NEAR(muscles[B::LeftUpperArm].pinWeightMlp, 0.4f, 1e-4f);
  EXPECT_NEAR(muscles[B::LeftForearm].pinWeightMlp, 0.7f, 1e-4f);
  EXPECT_NEAR(muscles[B::Spine].pinWeightMlp, 0.7f, 1e-4f);
  EXPECT_FLOAT_EQ(muscles[B::RightUpperArm].pinWeightMlp, 1.f);
  EXPECT_FALSE(s.puppet->isFollowing());
  Step(3);
  EXPECT_GT(s.muscle(B::LeftUpperArm).position().z - before.z, 0.02f);
  Step(50);
  EXPECT_FLOAT_EQ(muscles[B::LeftUpperArm].pinWeightMlp, 1.f) << "regained";
}

/// Tracks which muscles of which puppets touch the muscle it sits on.
struct TouchLog : Behaviour {
  static void RegisterMessages(MessageTable& t) {
    t.Add("OnCollisionEnter", &TouchLog::OnCollisionEnter);
    t.Add("OnCollisionExit", &TouchLog::OnCollisionExit);
  }
  void OnCollisionEnter(Collision& c) { Count(c, 1); }
  void OnCollisionExit(Collision& c) { Count(c, -1); }
  // Adds 1 on enter and takes 1 off on exit, so the totals tell how many touches exist now, not
  // how many there have been. A contact without a rigidbody, such as the ground, gives a null
  // puppet and counts for neither side.
  void Count(Collision& c, int d) {
    Puppet* p = c.rigidbody ? c.rigidbody->gameObject().GetComponentInParent<Puppet>() : nullptr;
    if (p == own)
      ownTouches += d;
    else if (p)
      otherTouches += d;
  }
  // Must be set before the first contact: while it is null, a contact that belongs to no puppet
  // would compare equal and count as an own touch.
  Puppet* own = nullptr;
  int ownTouches = 0, otherTouches = 0;
};

// Puts two left forearms on one head, one from the same puppet and one from another, and toggles
// the first puppet's setting. Only the own count may change.
TEST_F(PuppetTest, InternalCollisionsSwitchForOnePuppetOnly) {
  Soldier a = MakeSoldier();
  Soldier b = MakeSoldier({3, 0, 0});
  for (Soldier* s : {&a, &b})
    s->puppet->SetMode(Puppet::Mode::Kinematic);  // muscles sit exactly on the bones
  auto* log = a.muscle(B::Head).gameObject().AddComponent<TouchLog>();
  log->own = a.puppet;
  Step();
  // Both soldiers reach into a's head with their left hands, simulated so that their touches
  // count (two kinematic bodies never make contacts); the puppets still put them on the bones.
  for (Soldier* s : {&a, &b}) {
    Rigidbody* hand = s->muscle(B::LeftForearm).gameObject().GetComponent<Rigidbody>();
    hand->SetKinematic(false);
    hand->SetUseGravity(false);
  }
  // Both targets are taken from this one position: the hands go 0.25 above the head, the second
  // 0.05 to the side.
  Vec3 head = a.bone(B::Head).position();
  a.bone(B::LeftForearm).SetPosition(head + Vec3{0, 0.25f, 0});
  b.bone(B::LeftForearm).SetPosition(head + Vec3{0.05f, 0.25f, 0});
  Step(2);
  EXPECT_EQ(log->ownTouches, 0) << "internal collisions are off by default";
  EXPECT_EQ(log->otherTouches, 1);

  a.puppet->SetInternalCollisions(true);
  Step();
  EXPECT_EQ(log->ownTouches, 1);
  EXPECT_EQ(log->otherTouches, 1);

  // Runs i from 0 to 1000 and passes true on odd values, so the last call, with i = 1000, switches
  // it off. Repeated switching must leave no stale state behind.
  for (int i = 0; i < 1001; ++i) a.puppet->SetInternalCollisions(i % 2 == 1);  // ends off
  Step();
  EXPECT_FALSE(a.puppet->internalCollisions());
  EXPECT_EQ(log->ownTouches, 0) << "the touching pair ended at once";
  EXPECT_EQ(log->otherTouches, 1) << "the other puppet is not affected";
  EXPECT_TRUE(physics().groupSelfCollision(b.puppet->collisionGroup()) == b.puppet->internalCollisions());
}

// Fires the same ball at two puppets that both follow kinematically. In Active mode the chest must
// turn dynamic in time to share momentum in that very step; in Kinematic mode it must stay
// immovable.
TEST_F(PuppetTest, FastHitOnAFollowingPuppetIsSolvedWithItsMass) {
  struct Case {
    Puppet::Mode mode;
    bool wakes;
  };
  for (Case c : {Case{Puppet::Mode::Active, true}, Case{Puppet::Mode::Kinematic, false}}) {
    Soldier s = MakeSoldier();
    s.puppet->SetMode(c.mode);
    Step(2);
    ASSERT_TRUE(s.puppet->isFollowing());
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().SetPosition({0, 1.3f, -0.5f});
    ball->AddComponent<SphereCollider>()->SetRadius(0.12f);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetMass(20);
    // Without gravity or other obstacles on the way, a drop in the ball's forward speed can only
    // come from the touch. That is what the loop below waits for.
    rb->SetUseGravity(false);
    rb->SetVelocity({0, 0, 10});
    Rigidbody* chest = s.puppet->muscles()[B::Spine].rigidbody.get();
    // Counts the steps up to the touch, which shows as the speed falling from 10 to 9.5 or less. A
    // ball that never slows leaves the counter above 20, and the assertion stops the test.
    int i = 0;
    while (rb->velocity().z > 9.5f && i++ < 20) Step();  // until the step of the touch
    ASSERT_LT(i, 20);
    if (c.wakes) {
      EXPECT_FALSE(chest->isKinematic()) << "dynamic within the step of the touch";
      EXPECT_GT(chest->velocity().z, 1.f) << "took momentum from the ball";
      EXPECT_GT(rb->velocity().z, 1.f) << "the ball went on instead of bouncing off an immovable chest";
      // The chest is checked right after the touch; the puppet's own following state is asked for
      // after one more step.
      Step();
      EXPECT_FALSE(s.puppet->isFollowing());
    } else {
      EXPECT_TRUE(chest->isKinematic());
      EXPECT_TRUE(s.puppet->isFollowing());
    }
    Destroy(ball);
    Destroy(s.root);
    Step();
  }
}

// --- Behaviours --------------------------------------------------------------------------------

struct Recorder : PuppetBehaviour {
  std::string_view TypeName() const override { return type; }
  void OnInitiate() override { log.push_back("Initiate"); }
  void OnActivate() override { log.push_back("Activate"); }
  void OnReactivate() override { log.push_back("Reactivate"); }
  void OnDeactivate() override { log.push_back("Deactivate"); }
  // A wrong time step is written into the entry itself, so it fails the same comparison that
  // checks the order.
  void OnFixedStep(float dt) override { log.push_back(dt == 0.02f ? "FixedStep" : "FixedStep(bad dt)"); }
  void OnLateStep() override { log.push_back("LateStep"); }
  void OnMuscleHit(const MuscleHit& h) override {
    log.push_back("MuscleHit " + std::to_string(h.muscleIndex));
  }
  void OnMuscleCollision(const MuscleCollision& c) override {
    if (c.collision->gameObject->name() == "Ground") return;  // the feet stand on it
    // Consecutive collisions collapse into one entry, since one step may report several contacts.
    // The ordering test relies on this when it looks at the entries right beside it.
    if (log.empty() || log.back() != "MuscleCollision") log.push_back("MuscleCollision");
  }
  std::string type = "Recorder";
  std::vector<std::string> log;
};

// Initiate and Activate come before the first fixed step, and each step then adds FixedStep
// followed by LateStep.
TEST_F(PuppetTest, BehaviourHooksComeInTheirOrder) {
  Soldier s = MakeSoldier();
  auto* rec = s.puppet->gameObject().AddComponent<Recorder>();
  EXPECT_EQ(rec->puppet.get(), s.puppet) << "found above its object";
  Step(2);
  EXPECT_EQ(rec->log, (std::vector<std::string>{"Initiate", "Activate", "FixedStep", "LateStep", "FixedStep",
                                                "LateStep"}));
  rec->log.clear();
  s.puppet->Hit({B::Head, 1, {}, s.muscle(B::Head).position()});
  // The round trip through Kinematic is expected to log a single Reactivate. The step taken while
  // disabled adds no entries, and enabling again brings Activate without a second Initiate.
  s.puppet->SetMode(Puppet::Mode::Kinematic);
  s.puppet->SetMode(Puppet::Mode::Active);
  rec->SetEnabled(false);
  Step();
  rec->SetEnabled(true);
  Step();
  EXPECT_EQ(rec->log, (std::vector<std::string>{"MuscleHit 8", "Reactivate", "Deactivate", "Activate",
                                                "FixedStep", "LateStep"}));
}

TEST_F(PuppetTest, MuscleCollisionsReachBehavioursAfterTheStep) {
  Soldier s = MakeSoldier();
  auto* rec = s.puppet->gameObject().AddComponent<Recorder>();
  // Lets Initiate and Activate pass before the log is cleared, so what remains is the regular step
  // entries and the collision.
  Step();
  GameObject* box = GameObject::Create("Box");
  box->transform().SetPosition({0, 2.2f, 0});
  box->AddComponent<BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
  box->AddComponent<Rigidbody>()->SetVelocity({0, -3, 0});
  rec->log.clear();
  for (int i = 0; i < 40; ++i) Step();
  auto it = std::find(rec->log.begin(), rec->log.end(), "MuscleCollision");
  ASSERT_NE(it, rec->log.end());
  EXPECT_EQ(*(it - 1), "FixedStep") << "delivered after the physics step of the same fixed step";
  EXPECT_EQ(*(it + 1), "LateStep");
}

TEST_F(PuppetTest, PuppetEventSwitchesBehaviourAndCallsActions) {
  Soldier s = MakeSoldier();
  auto* a = s.puppet->gameObject().AddComponent<Recorder>();
  auto* b = s.puppet->gameObject().AddComponent<Recorder>();
  b->type = "GetUp";
  b->SetEnabled(false);
  Step();
  int calls = 0;
  PuppetEvent e;
  e.switchToBehaviour = "GetUp";
  e.actions.Add([&] { ++calls; });
  // Works at once: the action has run and both behaviours have switched before another step, which
  // the expectations right below depend on.
  e.Trigger(*s.puppet);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(a->enabled());
  EXPECT_TRUE(b->enabled());
  EXPECT_EQ(a->log.back(), "Deactivate");
  EXPECT_EQ(b->log, (std::vector<std::string>{"Initiate", "Activate"}));
  // The next trigger is expected to log a complaint, so echoing is off until the end.
  // Log::Contains still finds the message, and the behaviour that was running must stay enabled.
  Log::SetEcho(false);
  PuppetEvent missing;
  missing.switchToBehaviour = "Nope";
  missing.Trigger(*s.puppet);
  EXPECT_TRUE(Log::Contains("no behaviour of type 'Nope'"));
  EXPECT_TRUE(b->enabled());
  Log::SetEcho(true);
}

TEST_F(PuppetTest, BuilderRefusesBadBoneLists) {
  Log::SetEcho(false);
  Soldier s = MakeSoldier();
  GameObject* go = GameObject::Create("Bad");
  // A copy, so each broken list starts from the rig's good one. The first gives entry 2 a parent
  // that comes later, at 5; the second drops a bone. A refused build must also leave no Puppet on
  // the object.
  std::vector<MuscleDef> defs = s.rig.muscles;
  defs[2].parent = 5;  // listed after the child
  EXPECT_EQ(PuppetBuilder::Build(*go, *s.rig.root, defs), nullptr);
  defs = s.rig.muscles;
  defs[3].bone = nullptr;
  EXPECT_EQ(PuppetBuilder::Build(*go, *s.rig.root, defs), nullptr);
  EXPECT_EQ(go->GetComponent<Puppet>(), nullptr);
  Log::SetEcho(true);
}

// A copied soldier must be driven by its own bones. If its muscles or targets still pointed into
// the original, the parent checks would fail, and the hips would not stand at x = 3.
TEST_F(PuppetTest, InstantiatedSoldierGetsItsOwnMuscles) {
  Soldier s = MakeSoldier();
  GameObject* copy = Instantiate(*s.root);
  copy->transform().SetPosition({3, 0, 0});
  auto* p = copy->GetComponentInChildren<Puppet>();
  ASSERT_NE(p, nullptr);
  Step(10);
  ASSERT_EQ(p->muscleCount(), B::Count);
  for (auto& m : p->muscles()) {
    EXPECT_TRUE(m.transform->IsChildOf(copy->transform()));
    EXPECT_TRUE(m.target->IsChildOf(copy->transform()));
  }
  EXPECT_LT(PoseError(*p), 1e-3f);
  EXPECT_NEAR(p->muscles()[0].transform->position().x, 3.f, 1e-3f);
}

// --- Level of detail ---------------------------------------------------------------------------

/// On a thrown ball: whether it touched the stand-in.
struct StandInToucher : Component {
  static void RegisterMessages(MessageTable& t) {
    t.Add("OnCollisionEnter", &StandInToucher::OnCollisionEnter);
  }
  void OnCollisionEnter(Collision& c) { touched |= c.gameObject && c.gameObject->name() == "StandIn"; }
  bool touched = false;
};

// Switches level of detail on for the test's own world and builds soldiers that can use it. A
// kinematic capsule takes the ragdoll's place while that is out of the world.
class PuppetLevelOfDetail : public PuppetTest {
 protected:
  PuppetLevelOfDetail() { world->GetOrAddSubsystem<PuppetSystem>().SetLevelOfDetail(true); }

  /// A soldier whose ragdoll may leave the world, with a stand-in capsule around its body.
  Soldier MakeStandingSoldier() {
    Soldier s = MakeSoldier();
    GameObject* standIn = GameObject::Create("StandIn", &s.root->transform());
    // Centred at 0.9 with a height of 1.8, the capsule reaches from the ground to 1.8.
    standIn->transform().SetLocalPosition({0, 0.9f, 0});
    auto* body = standIn->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* shape = standIn->AddComponent<CapsuleCollider>();
    shape->SetRadius(0.3f);
    shape->SetHeight(1.8f);
    auto* receiver = standIn->AddComponent<MuscleCollisionReceiver>();
    receiver->puppet = s.puppet;
    receiver->muscleIndex = Puppet::STAND_IN;
    // Starts switched off; the tests expect it to be active once the ragdoll has left the world.
    standIn->SetActive(false);
    s.puppet->standIn = shape;
    s.puppet->SetMayLeaveWorld(true);
    return s;
  }

  /// A ball thrown from `from` along `way` (unit length) at `speed`.
  Rigidbody* Throw(const Vec3& from, const Vec3& way, float speed) {
    GameObject* ball = GameObject::Create("Ball");
    ball->AddComponent<StandInToucher>();
    ball->transform().SetPosition(from);
    ball->AddComponent<SphereCollider>()->SetRadius(kBall);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetMass(5);
    rb->SetUseGravity(false);
    rb->SetVelocity(way * speed);
    return rb;
  }
  static constexpr float kBall = 0.08f;
};

// The capsule is rounder than the body: a fast ball that strikes it on its way into the chest wakes
// the ragdoll, as it would have struck the muscle; one that grazes it where no limb is (it would
// have flown past the body) leaves the soldier standing out of the world. Slow touches never wake it.
TEST_F(PuppetLevelOfDetail, TheStandInWakesTheRagdollOnlyWhereAFastBodyWouldHaveStruckALimb) {
  Soldier probe = MakeStandingSoldier();
  Step(3);
  ASSERT_FALSE(probe.puppet->inWorld());
  // Distance from a point to the nearest muscle's surface, used to find room inside the capsule
  // that no limb fills.
  auto clearance = [&](const Vec3& p) {
    float d = 1e9f;
    for (const Muscle& m : probe.puppet->muscles()) d = std::min(d, Distance(m.collider->ClosestPoint(p), p));
    return d;
  };
  // A grazing path: a tangent that touches the capsule 2 cm deep, as far from every muscle as it
  // can be all along.
  struct Path {
    Vec3 from, way;
  } graze{}, intoChest{};
  float most = -1;
  // Tries heights from 0.3 to 1.5, the straight part of the capsule between its round ends, in 24
  // directions 15 degrees apart. Each way is at right angles to its outward direction, so the path
  // is a tangent.
  for (int h = 3; h <= 15; ++h)
    for (int a = 0; a < 24; ++a) {
      const float angle = float(a) * 2 * kPi / 24;
      const Vec3 out{std::cos(angle), 0, std::sin(angle)}, way{-out.z, 0, out.x};
      const Vec3 touch = Vec3{0, 0.1f * float(h), 0} + out * 0.3f;
      float c = 1e9f;
      // Samples 17 points 6 cm apart, reaching 0.48 m to either side of the touch. The smallest
      // clearance counts, since a limb near any of them could be struck.
      for (int k = -8; k <= 8; ++k) c = std::min(c, clearance(touch + way * (0.06f * float(k))));
      // The ball's centre runs 0.06 outside the capsule's surface. With a radius of 0.08 it
      // therefore dips 2 cm in. It starts half a metre before the touch.
      if (c > most) most = c, graze = {touch + out * (kBall - 0.02f) - way * 0.5f, way};
    }
  ASSERT_GT(most, 0.1f) << "the capsule has room outside the limbs";
  const Vec3 chest = probe.muscle(B::Spine).position();
  intoChest = {Vec3{chest.x, chest.y, 0.8f}, {0, 0, -1}};
  Destroy(probe.root);
  Step();

  struct Case {
    const char* what;
    Path path;
    float speed;
    bool wakes;
  };
  for (const Case& c : {Case{"fast, into the chest", intoChest, 8, true},
                        Case{"fast, grazing it clear of the limbs", graze, 8, false},
                        Case{"slow, into the chest", intoChest, 1.5f, false}}) {
    Soldier s = MakeStandingSoldier();
    Step(3);
    ASSERT_FALSE(s.puppet->inWorld()) << c.what;
    ASSERT_TRUE(s.puppet->standIn->gameObject().activeSelf()) << c.what;
    Rigidbody* ball = Throw(c.path.from, c.path.way, c.speed);
    // Thirty steps are enough for the slow ball too: it starts at z = 0.8 and meets the capsule
    // after 0.8 - 0.3 - 0.08 = 0.42 m, which takes 14 steps of 0.03 m.
    for (int i = 0; i < 30 && !s.puppet->isSimulated(); ++i) Step();
    // Without this, the two cases that must not wake the puppet would also pass if the ball had
    // simply missed.
    EXPECT_TRUE(ball->GetComponent<StandInToucher>()->touched) << c.what << ": the ball met the stand-in";
    EXPECT_EQ(s.puppet->isSimulated(), c.wakes) << c.what;
    Destroy(&ball->gameObject());
    Destroy(s.root);
    Step();
  }
}

// A leap from standing: the tie that carries the body off is switched on while the standing body
// is out of the world, and the body comes in with it. The limbs must fly as they do when the body
// was in the world all along: the solver meets the tie after the limbs' joints either way.
TEST_F(PuppetLevelOfDetail, ABodyTiedOnWhileOutOfTheWorldFliesAsOneThatWasAlwaysIn) {
  // Runs the same leap with level of detail on or off and answers where the muscles end up, so the
  // two results can be compared muscle by muscle.
  auto leap = [&](bool lod) {
    world->GetOrAddSubsystem<PuppetSystem>().SetLevelOfDetail(lod);
    Soldier s = MakeStandingSoldier();
    GameObject* anchor = GameObject::Create("Tie", &s.root->transform());
    anchor->transform().SetPosition(s.bone(B::Hips).position());
    auto* body = anchor->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* tie = anchor->AddComponent<ConfigurableJoint>();
    for (int axis = 0; axis < 3; ++axis) tie->SetMotion(axis, ConfigurableJointMotion::Locked);
    tie->SetProjectionDistance(0.05f);
    tie->SetEnabled(false);
    s.puppet->ties.emplace_back(tie);
    Step(5);
    EXPECT_EQ(s.puppet->inWorld(), !lod);
    // With no pin weight left, the tie is what carries the body, and a difference in how it is
    // solved would show.
    s.puppet->SetPinWeight(0);
    Rigidbody* hips = s.puppet->muscles()[B::Hips].rigidbody.get();
    tie->SetAutoConfigureConnectedAnchor(false);
    // The anchor's world position expressed in the hips' own space, so both ends of the tie
    // coincide when it is switched on and the body gets no jerk. Automatic configuration is turned
    // off first so that this value stands.
    tie->SetConnectedAnchor(hips->transform().InverseTransformPoint(anchor->transform().position()));
    tie->SetConnectedBody(hips);
    tie->SetEnabled(true);
    const Vec3 from = anchor->transform().position();
    for (int i = 1; i <= 15; ++i) {
      const float t = 0.02f * float(i);
      // A rising arc: at the last step t = 0.3, so the anchor is 9 * 0.3 - 10 * 0.09 = 1.8 m up
      // and 2.1 m back. It would peak at t = 0.45, so the body is still climbing when measured.
      anchor->transform().SetPosition(from + Vec3{0, 9 * t - 10 * t * t, -7 * t});
      Step();
    }
    EXPECT_TRUE(s.puppet->inWorld());
    std::vector<Vec3> at;
    for (const Muscle& m : s.puppet->muscles()) at.push_back(m.transform->position());
    Destroy(s.root);
    Step();
    return at;
  };
  const std::vector<Vec3> full = leap(false), lod = leap(true);
  ASSERT_EQ(full.size(), lod.size());
  EXPECT_GT(full[B::Hips].y, 2.f) << "the tie carried the body up";
  for (size_t i = 0; i < full.size(); ++i) EXPECT_LT(Distance(full[i], lod[i]), 0.001f) << "muscle " << i;
}

// A corpse frozen out of the world is drawn where it lies without being mapped again every frame:
// between frames its bones keep the lying pose. Whatever moves it or wakes it gets the animated
// bones back first, for what it reads and for the frames after.
TEST_F(PuppetLevelOfDetail, AFrozenCorpseKeepsItsLyingPoseUntilSomethingMovesOrWakesIt) {
  Soldier s = MakeSoldier();
  auto& probe = world->GetOrAddSubsystem<RenderProbe>();
  probe.bone = &s.bone(B::Head);
  Step(5);
  // Taken before death, as the reference for telling whether the bone holds the animated or the
  // lying pose.
  const Quat animated = s.bone(B::Head).localRotation();
  s.puppet->SetState(Puppet::State::Dead);
  // Gives the corpse up to eight seconds to settle and leave the world; the assertions below stop
  // the test if it has not.
  for (int i = 0; i < 400 && s.puppet->inWorld(); ++i) Step();
  ASSERT_FALSE(s.puppet->inWorld());
  ASSERT_TRUE(s.puppet->isFrozen());
  auto animatedNow = [&] {
    // Compares where the two rotations send the up axis: 0 when they agree, 2 when they point
    // opposite ways.
    return Distance(s.bone(B::Head).localRotation() * Vec3{0, 1, 0}, animated * Vec3{0, 1, 0});
  };
  auto drawnLying = [&] { return Distance(probe.seen, s.muscle(B::Head).position()); };
  // Both poses must differ clearly here, or the later checks could not tell which one the bone
  // holds.
  ASSERT_GT(Distance(s.bone(B::Head).position(), s.muscle(B::Head).position()), 0.5f)
      << "it lies off its pose";

  Step(3);
  EXPECT_LT(drawnLying(), 0.01f);
  EXPECT_LT(Distance(s.bone(B::Head).position(), s.muscle(B::Head).position()), 0.01f)
      << "between frames a resting corpse keeps the pose it is drawn in";

  // Its unit moved: drawn with the unit where it now lies, the animated pose back after the frame.
  s.root->transform().SetPosition(s.root->transform().position() + Vec3{1, 0, 0});
  Step();
  EXPECT_LT(drawnLying(), 0.01f) << "moved";
  EXPECT_LT(animatedNow(), 1e-4f) << "moved: the animated bones back between frames";
  Step(3);
  EXPECT_LT(Distance(s.bone(B::Head).position(), s.muscle(B::Head).position()), 0.01f) << "kept again";

  // Woken by a push: the animated bones at once, for the drive that follows them.
  s.puppet->AddForce(B::Spine, {0, 50, 0});
  // Checked before any step: the push itself must restore the animated bones, because the drives
  // of the next step read them.
  EXPECT_LT(animatedNow(), 1e-4f) << "woken";
  Step();
  EXPECT_TRUE(s.puppet->inWorld());
  EXPECT_LT(drawnLying(), 0.01f) << "woken: drawn as simulated";
  EXPECT_LT(animatedNow(), 1e-4f) << "woken: the animated bones back between frames";
}

}  // namespace
}  // namespace zen::test
