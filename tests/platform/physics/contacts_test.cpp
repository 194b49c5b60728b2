#include "physics_fixture.h"

namespace zen::test {
namespace {

using ContactsTest = PhysicsTest;

TEST_F(ContactsTest, TriggerReportsEnterOnceAndExitWhenLeaving) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* zoneLog = zone->AddComponent<ContactLog>();
  GameObject* ball = Ball("Ball", {-4, 0, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  auto* ballLog = ball->AddComponent<ContactLog>();
  rb->SetVelocity({5, 0, 0});  // crosses the 2 m zone in about half a second
  Steps(100);
  EXPECT_EQ(zoneLog->entries, (std::vector<std::string>{"TriggerEnter:Ball", "TriggerExit:Ball"}));
  EXPECT_EQ(ballLog->entries, (std::vector<std::string>{"TriggerEnter:Zone", "TriggerExit:Zone"}));
  EXPECT_NEAR(rb->velocity().x, 5.f, 1e-4f) << "a trigger never pushes";
}

TEST_F(ContactsTest, SolidsThatTheSolverDoesNotMoveMakeNoContacts) {
  // A kinematic box resting on the ground, another kinematic box inside it and a trigger around
  // both: only the trigger hears of them, until one box is simulated.
  Ground();
  GameObject* a = Box("A", {0, 0.5f, 0}, {1, 1, 1});
  a->AddComponent<Rigidbody>()->SetKinematic(true);
  GameObject* b = Box("B", {0.3f, 0.5f, 0}, {1, 1, 1});
  auto* rbB = b->AddComponent<Rigidbody>();
  rbB->SetKinematic(true);
  rbB->SetUseGravity(false);
  auto* logA = a->AddComponent<ContactLog>();
  auto* zoneLog = Box("Zone", {0, 0.5f, 0}, {3, 3, 3}, true)->AddComponent<ContactLog>();
  auto touches = [&] {
    std::vector<std::string> out;
    for (auto& e : logA->entries)
      if (e.rfind("Collision", 0) == 0) out.push_back(e);
    return out;
  };
  Steps(3);
  EXPECT_TRUE(touches().empty());
  EXPECT_EQ(zoneLog->Count("TriggerEnter"), 2);

  rbB->SetKinematic(false);
  Steps(1);
  EXPECT_EQ(touches(), (std::vector<std::string>{"CollisionEnter:B"}));
  rbB->SetKinematic(true);  // the touch made while B was simulated ends with that
  Steps(1);
  EXPECT_EQ(touches(), (std::vector<std::string>{"CollisionEnter:B", "CollisionExit:B"}));
  EXPECT_EQ(zoneLog->Count("TriggerExit"), 0);

  // A striking limb: kinematic, yet touching other kinematic bodies (never the static ground).
  rbB->SetKinematicContacts(true);
  Steps(1);
  EXPECT_EQ(touches(), (std::vector<std::string>{"CollisionEnter:B", "CollisionExit:B", "CollisionEnter:B"}));
  rbB->SetKinematicContacts(false);
  Steps(1);
  EXPECT_EQ(touches().size(), 4u);
  EXPECT_EQ(logA->Count("CollisionEnter:Ground"), 0);
}

TEST_F(ContactsTest, AConditionalTriggerHearsOnlyWhatTouchesItWhileItListens) {
  // A blade on a kinematic holder: deaf at first while one ball rests in it and another passes
  // through; once it listens, the resting ball counts as touched before and only later touches
  // enter; muted again, what it touches goes unreported.
  bool listening = false;
  GameObject* holder = GameObject::Create("Holder");
  holder->AddComponent<Rigidbody>()->SetKinematic(true);
  GameObject* blade = Box("Blade", {0, 0, 0}, {2, 2, 2}, true);
  blade->transform().SetParent(&holder->transform(), true);
  blade->GetComponent<BoxCollider>()->SetListensWhile([&] { return listening; });
  auto* log = blade->AddComponent<ContactLog>();
  auto ball = [&](const char* name, float x, float speed) {
    GameObject* g = Ball(name, {x, 0, speed != 0 ? 0.7f : 0.f}, 0.3f);  // passing beside the resting one
    auto* rb = g->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({speed, 0, 0});
    return g;
  };
  GameObject* resting = ball("Resting", 0, 0);
  auto* restingLog = resting->AddComponent<ContactLog>();
  ball("Passing", -4, 5);
  Steps(70);  // the passing ball crosses the blade and leaves
  EXPECT_TRUE(log->entries.empty());
  EXPECT_TRUE(restingLog->entries.empty());

  listening = true;
  Steps(3);
  EXPECT_TRUE(log->entries.empty()) << "what it already overlaps entered before";
  ball("Late", -4, 5);
  Steps(70);
  resting->GetComponent<Rigidbody>()->SetVelocity({0, 5, 0});
  Steps(30);
  EXPECT_EQ(log->entries,
            (std::vector<std::string>{"TriggerEnter:Late", "TriggerExit:Late", "TriggerExit:Resting"}));
  EXPECT_EQ(restingLog->entries, (std::vector<std::string>{"TriggerExit:Blade"}));

  ball("Unheard", -4, 5);
  Steps(20);  // inside by now
  log->entries.clear();
  listening = false;
  Steps(60);
  EXPECT_TRUE(log->entries.empty()) << "a muted trigger's touches end unreported";
}

TEST_F(ContactsTest, RestingBodyInTriggerStaysInsideWithoutRepeatedEnters) {
  Ground();
  GameObject* zone = Box("Zone", {0, 0.5f, 0}, {3, 1, 3}, true);
  auto* log = zone->AddComponent<ContactLog>();
  Ball("Ball", {0, 0.5f, 0});
  Steps(200);  // lands, comes to rest, falls asleep
  EXPECT_EQ(log->Count("TriggerEnter"), 1);
  EXPECT_EQ(log->Count("TriggerExit"), 0);
}

TEST_F(ContactsTest, BodiesLeavingTogetherDropTheirPairsAndMeetEverythingAgainWhenBack) {
  // A and B touch each other, the ground and (B) C; A carries a sensor inside the zone. A and B
  // leave together, their pairs dropped in one pass, and come back.
  Ground();
  GameObject* zone = Box("Zone", {0, 0.5f, 0}, {6, 1, 2}, true);
  auto* zoneLog = zone->AddComponent<ContactLog>();
  GameObject* a = Ball("A", {-0.5f, 0.5f, 0});
  GameObject* b = Ball("B", {0.5f, 0.5f, 0});
  GameObject* c = Ball("C", {1.5f, 0.5f, 0});
  GameObject* sensor = Box("Sensor", {-0.5f, 0.5f, 0}, {0.2f, 0.2f, 0.2f}, true);
  sensor->transform().SetParent(&a->transform());
  Steps(50);
  ASSERT_EQ(zoneLog->Count("TriggerEnter:Sensor"), 1);
  auto& physics = world.GetOrAddSubsystem<PhysicsWorld>();
  physics.DropPairsOf({a->GetComponent<Rigidbody>(), b->GetComponent<Rigidbody>()});
  a->SetActive(false);
  b->SetActive(false);
  Steps(10);
  EXPECT_NEAR(c->transform().position().y, 0.5f, 0.02f) << "C, which stayed, still rests on the ground";
  a->SetActive(true);
  b->SetActive(true);
  Steps(50);
  for (GameObject* g : {a, b, c}) EXPECT_NEAR(g->transform().position().y, 0.5f, 0.02f) << g->name();
  EXPECT_GT(Distance(a->transform().position(), b->transform().position()), 0.98f) << "A and B meet again";
  EXPECT_EQ(zoneLog->Count("TriggerEnter:Sensor"), 2) << "the sensor is heard again";
  EXPECT_EQ(physics.lostBodyCount(), 0);
}

TEST_F(ContactsTest, CollisionEnterOnceWithContactsAndRelativeVelocity) {
  Ground();
  GameObject* ball = Ball("Ball", {0, 2, 0});
  auto* log = ball->AddComponent<ContactLog>();
  Steps(150);
  ASSERT_EQ(log->entries, (std::vector<std::string>{"CollisionEnter:Ground"}));
  const Collision& c = log->lastCollision;
  ASSERT_GT(c.contactCount(), 0);
  EXPECT_NEAR(c.GetContact(0).normal.y, 1.f, 1e-3f) << "the normal points from the ground to the ball";
  EXPECT_NEAR(c.GetContact(0).point.y, 0.f, 0.05f);
  EXPECT_GT(c.relativeVelocity.y, 4.f) << "falling about 1.5 m gives about 5.4 m/s";
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_EQ(c.gameObject->name(), "Ground");
}

TEST_F(ContactsTest, TriggerNamesThePartsOfABodyItOverlaps) {
  // A body of three spheres in a row passes a thin trigger wall: each part enters and leaves in
  // turn, the rounded edges of the spheres included.
  GameObject* body = GameObject::Create("Body");
  body->transform().SetPosition({-3, 0, 0});
  auto* rb = body->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  for (int i = 0; i < 3; ++i) {
    GameObject* part = GameObject::Create("Part" + std::to_string(i), &body->transform());
    part->transform().SetLocalPosition({float(i) * -1.5f, 0, 0});
    part->AddComponent<SphereCollider>()->SetRadius(0.4f);
  }
  auto* wall = Box("Wall", {0, 0, 0}, {0.1f, 2, 2}, true)->AddComponent<ContactLog>();
  rb->SetVelocity({3, 0, 0});
  Steps(120);  // the last part's centre ends at x = 1.2
  EXPECT_EQ(wall->entries,
            (std::vector<std::string>{"TriggerEnter:Part0", "TriggerExit:Part0", "TriggerEnter:Part1",
                                      "TriggerExit:Part1", "TriggerEnter:Part2", "TriggerExit:Part2"}));
}

// A trigger of one shape at the origin and a resting kinematic body of another: whether they
// meet is decided to within a centimetre or two, whichever way the shapes are turned (box edges
// and corners are rounded a little by the physics margin).
struct OverlapCase {
  const char* name;
  char trigger, body;  // 'c' capsule 0.3 x 1.6 along y, 's' sphere 0.4, 'b' box 1 x 1 x 1
  Vec3 at, euler;      // the body's place and turn
  bool meet;
};

class TriggerOverlapTest : public PhysicsTest, public ::testing::WithParamInterface<OverlapCase> {
 protected:
  void AddShape(GameObject& g, char kind, bool trigger) {
    Collider* c = nullptr;
    if (kind == 'c') {
      auto* cap = g.AddComponent<CapsuleCollider>();
      cap->SetRadius(0.3f);
      cap->SetHeight(1.6f);  // a core segment of 1 m
      c = cap;
    } else if (kind == 's') {
      auto* sphere = g.AddComponent<SphereCollider>();
      sphere->SetRadius(0.4f);
      c = sphere;
    } else {
      auto* box = g.AddComponent<BoxCollider>();
      box->SetSize({1, 1, 1});
      c = box;
    }
    c->SetTrigger(trigger);
  }
};

TEST_P(TriggerOverlapTest, MeetsExactlyWhenTheShapesOverlap) {
  const OverlapCase& k = GetParam();
  GameObject* zone = GameObject::Create("Zone");
  AddShape(*zone, k.trigger, true);
  auto* log = zone->AddComponent<ContactLog>();
  GameObject* body = GameObject::Create("Body");
  body->transform().SetPosition(k.at);
  body->transform().SetRotation(Quat::Euler(k.euler.x, k.euler.y, k.euler.z));
  AddShape(*body, k.body, false);
  body->AddComponent<Rigidbody>()->SetKinematic(true);
  Steps(2);
  EXPECT_EQ(log->Count("TriggerEnter"), k.meet ? 1 : 0);
}

// Capsule ends are at y = +-0.5 with radius 0.3; the sphere's radius is 0.4; the box reaches 0.5.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerOverlapTest,
    ::testing::Values(OverlapCase{"CapsulesSideBySideApart", 'c', 'c', {0.61f, 0, 0}, {}, false},
                      OverlapCase{"CapsulesSideBySideTouching", 'c', 'c', {0.59f, 0, 0}, {}, true},
                      OverlapCase{"CapsulesCrossedAboveTheEnd", 'c', 'c', {0, 1.11f, 0}, {0, 0, 90}, false},
                      OverlapCase{"CapsulesCrossedAtTheEnd", 'c', 'c', {0, 1.09f, 0}, {0, 0, 90}, true},
                      // Diagonal off the end cap: the centres are 0.7 + 0.01 from the segment's end.
                      OverlapCase{"SphereOffTheCapDiagonally", 'c', 's', {0.5027f, 1.0027f, 0}, {}, false},
                      OverlapCase{"SphereOnTheCapDiagonally", 'c', 's', {0.4886f, 0.9886f, 0}, {}, true},
                      OverlapCase{"CapsuleAlongABoxFaceApart", 'b', 'c', {0.81f, 0, 0}, {}, false},
                      OverlapCase{"CapsuleAlongABoxFaceTouching", 'b', 'c', {0.79f, 0, 0}, {}, true},
                      // Lying along x past the box's corner edge: its centre is near, its rounding is not.
                      OverlapCase{"CapsuleLyingPastABoxEdge", 'b', 'c', {0, 0.73f, 0.73f}, {0, 0, 90}, false},
                      OverlapCase{"CapsuleLyingOnABoxEdge", 'b', 'c', {0, 0.68f, 0.68f}, {0, 0, 90}, true},
                      OverlapCase{"SphereOffABoxCorner", 'b', 's', {0.74f, 0.74f, 0.74f}, {}, false},
                      OverlapCase{"SphereOnABoxCorner", 'b', 's', {0.7f, 0.7f, 0.7f}, {}, true},
                      OverlapCase{"TurnedBoxesApart", 'b', 'b', {1.22f, 0, 0}, {0, 45, 0}, false},
                      OverlapCase{"TurnedBoxesTouching", 'b', 'b', {1.15f, 0, 0}, {0, 45, 0}, true}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, MessagesReachColliderObjectAndBodyObjectOnce) {
  Ground();
  GameObject* body = Ball("Body", {0, 1, 0});
  body->GetComponent<SphereCollider>()->SetEnabled(false);
  GameObject* foot = GameObject::Create("Foot", &body->transform());
  foot->transform().SetLocalPosition({0, -0.5f, 0});
  foot->AddComponent<SphereCollider>()->SetRadius(0.25f);
  auto* bodyLog = body->AddComponent<ContactLog>();
  auto* footLog = foot->AddComponent<ContactLog>();
  Steps(100);
  EXPECT_EQ(bodyLog->entries, (std::vector<std::string>{"CollisionEnter:Ground"}));
  EXPECT_EQ(footLog->entries, (std::vector<std::string>{"CollisionEnter:Ground"}));
}

TEST_F(ContactsTest, IgnoredLayerPairNeverCollides) {
  Physics::IgnoreLayerCollision(8, 14);
  GameObject* ground = Ground();
  ground->SetLayer(14);
  GameObject* ball = Ball("Ball", {0, 1, 0});
  ball->SetLayer(8);
  auto* log = ball->AddComponent<ContactLog>();
  Steps(50);
  EXPECT_TRUE(log->entries.empty());
  EXPECT_LT(ball->transform().position().y, -1.f) << "fell through the ground";
}

TEST_F(ContactsTest, LayerChangedAtRunTimeTakesEffect) {
  Physics::IgnoreLayerCollision(8, 14);
  Ground()->SetLayer(14);
  GameObject* ball = Ball("Ball", {0, 0.6f, 0});
  Steps(20);
  ASSERT_NEAR(ball->transform().position().y, 0.5f, 0.05f) << "layer 0 collides with the ground";
  ball->SetLayer(8);
  Steps(30);
  EXPECT_LT(ball->transform().position().y, 0.f);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(14, 8)) << "the matrix is symmetric";
}

TEST_F(ContactsTest, TriggerSwitchedAtRunTimeTakesEffect) {
  Ground();
  GameObject* ball = Ball("Ball", {0, 0.6f, 0});
  Steps(20);
  ASSERT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
  ball->GetComponent<SphereCollider>()->SetTrigger(true);
  Steps(30);
  EXPECT_LT(ball->transform().position().y, 0.f) << "a trigger falls through";
}

TEST_F(ContactsTest, ATriggerHearsWhatIsMadeAfterItsSiblingTriggersAreGone) {
  // A body's triggers are kept from testing each other. Its other triggers go away and new
  // colliders are made in the memory they leave: the trigger that stays must hear every one of
  // them, not take one for a sibling it ignored (which would hang on where the memory was).
  constexpr int kSiblings = 24;
  GameObject* body = GameObject::Create("Body");
  body->AddComponent<Rigidbody>()->SetKinematic(true);
  auto trigger = [&](const std::string& name, Vec3 size) {
    GameObject* g = GameObject::Create(name);
    g->transform().SetParent(&body->transform(), false);
    auto* box = g->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(true);
    return box;
  };
  auto* log = trigger("Stays", {2, 2, 2})->gameObject().AddComponent<ContactLog>();
  std::vector<BoxCollider*> siblings;
  for (int i = 0; i < kSiblings; ++i) siblings.push_back(trigger("Sibling", {0.5f, 0.5f, 0.5f}));
  Steps(2);
  ASSERT_TRUE(log->entries.empty()) << "a body's triggers do not hear each other";
  for (BoxCollider* b : siblings) Destroy(&b->gameObject());
  Steps(1);
  for (int i = 0; i < kSiblings; ++i) Box("New", {0.2f, 0, 0}, {0.5f, 0.5f, 0.5f});
  Steps(2);
  EXPECT_EQ(log->Count("TriggerEnter:New"), kSiblings);
}

/// Destroys its own object (or another) from inside a contact message.
class DestroyOnContact : public Behaviour {
 public:
  static void RegisterMessages(MessageTable& t) {
    t.Add("OnTriggerEnter", &DestroyOnContact::OnTriggerEnter);
    t.Add("OnCollisionEnter", &DestroyOnContact::OnCollisionEnter);
  }
  void OnTriggerEnter(Collider& c) { Act(c.gameObject()); }
  void OnCollisionEnter(Collision& c) { Act(*c.gameObject); }
  void Act(GameObject& other) {
    ++calls;
    if (immediate)
      DestroyImmediate(&other);
    else if (deactivate)
      other.SetActive(false);
    else
      Destroy(&other);
  }
  bool immediate = false, deactivate = false;
  int calls = 0;
};

struct DestroyCase {
  const char* name;
  bool immediate, deactivate;
};

class DestroyInCallbackTest : public PhysicsTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyInCallbackTest, OtherPartyGoesAwaySafely) {
  // Two balls enter one trigger in the same step; the first message removes the second ball's
  // partner object before its own message is due.
  GameObject* zone = Box("Zone", {0, 0, 0}, {4, 1, 4}, true);
  auto* killer = zone->AddComponent<DestroyOnContact>();
  killer->immediate = GetParam().immediate;
  killer->deactivate = GetParam().deactivate;
  GameObject* a = Ball("A", {-0.8f, 1.4f, 0});
  GameObject* b = Ball("B", {0.8f, 1.4f, 0});
  auto* logA = a->AddComponent<ContactLog>();
  Ref<GameObject> ra = a, rb = b;
  Ref<ContactLog> rlog = logA;
  Steps(60);
  EXPECT_EQ(killer->calls, 2);
  if (GetParam().deactivate) {
    EXPECT_TRUE(ra && rb);
    EXPECT_FALSE(a->activeInHierarchy());
  } else {
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
  }
  Steps(10);  // the world keeps stepping without the destroyed pairs
  EXPECT_EQ(world.GetSubsystem<PhysicsWorld>()->contactPairCount(), 0);
  (void)rlog;
}

INSTANTIATE_TEST_SUITE_P(Ways, DestroyInCallbackTest,
                         ::testing::Values(DestroyCase{"Destroy", false, false},
                                           DestroyCase{"Immediate", true, false},
                                           DestroyCase{"Deactivate", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, SelfDestroyInsideCollisionEnterIsSafe) {
  Ground();
  GameObject* ball = Ball("Ball", {0, 1, 0});
  auto* k = ball->AddComponent<DestroyOnContact>();
  k->immediate = true;
  // The ball destroys the ground at once; the ground's own message must then be skipped.
  GameObject* ground = GameObject::Find("Ground");
  auto* groundLog = ground->AddComponent<ContactLog>();
  Ref<ContactLog> ref = groundLog;
  Steps(80);
  EXPECT_EQ(k->calls, 1);
  EXPECT_FALSE(ref);
}

TEST_F(ContactsTest, SameInputsGiveBitwiseSameResults) {
  auto run = [](std::vector<Vec3>& out) {
    World w;
    w.MakeCurrent();
    Time::Reset();
    GameObject* g = GameObject::Create("Ground");
    g->transform().SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    std::vector<GameObject*> balls;
    for (int i = 0; i < 20; ++i) {
      GameObject* b = GameObject::Create("B");
      b->transform().SetPosition({0.3f * float(i % 4), 0.6f + 1.1f * float(i), 0.2f * float(i % 3)});
      b->AddComponent<SphereCollider>();
      b->AddComponent<Rigidbody>();
      balls.push_back(b);
    }
    for (int i = 0; i < 150; ++i) w.Frame(0.02f);
    for (GameObject* b : balls) out.push_back(b->transform().position());
  };
  std::vector<Vec3> a, b;
  run(a);
  run(b);
  world.MakeCurrent();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

}  // namespace
}  // namespace zen::test
