// References, lookups, messages, events and instantiation.
#include <gtest/gtest.h>

#include "platform/scene/resources.h"
#include "recorder.h"

namespace zen::test {
namespace {

// A test component that takes messages by name. RegisterMessages fills the table that SendMessage
// looks handlers up in, and the counters show what arrived.
struct Health : Behaviour {
  int hp = 10;
  int falls = 0;
  int lastDamage = 0;
  static void RegisterMessages(MessageTable& t) {
    t.Add("OnFall", &Health::OnFall);
    t.Add("OnDamage", &Health::OnDamage);
  }
  void OnFall() { ++falls; }
  void OnDamage(int d) {
    lastDamage = d;
    hp -= d;
  }
};

struct Armour : Health {  // inherits the handlers, overrides one
  static void RegisterMessages(MessageTable& t) {
    // The base must register first: the later entry under the same name replaces the earlier one,
    // so the other way round the plain OnDamage would win.
    Health::RegisterMessages(t);
    t.Add("OnDamage", &Armour::OnDamageArmoured);
  }
  void OnDamageArmoured(int d) { hp -= d / 2; }
};

// A component without handlers, for lookups by type and for messages that pass it by.
struct Marker : Component {};

// References of three kinds, to show which ones a clone redirects to its own parts and which it
// keeps.
struct Link : Behaviour {
  Ref<Health> target;       // points into the same hierarchy
  Ref<GameObject> outside;  // points outside it
  Ref<Transform> hand;
};

TEST(Refs, ReadAsNoneOnceDestroyedIncludingBySceneLoad) {
  World w;
  w.SetSceneBuilder(0, [](World&) { GameObject::Create("fresh"); });
  GameObject* go = GameObject::Create("a");
  auto* h = go->AddComponent<Health>();
  Ref<GameObject> rg(go);
  Ref<Health> rh(h);
  Ref<Health> copy = rh;
  // A Ref to a derived component converts to one of its base and must turn to none along with it.
  Ref<Component> base = rh;
  EXPECT_EQ(copy.get(), h);
  EXPECT_EQ(base.get(), h);
  // The load is only requested here; the old scene stays until the next frame, as the check after
  // it shows.
  w.LoadScene(0);
  EXPECT_TRUE(rg);
  w.Frame(0.016f);
  EXPECT_FALSE(rg);
  EXPECT_FALSE(rh);
  EXPECT_FALSE(copy);
  EXPECT_FALSE(base);
  EXPECT_NE(GameObject::Find("fresh"), nullptr);
}

TEST(Lookups, ComponentsInChildrenParentsAndFind) {
  World w;
  GameObject* root = GameObject::Create("root");
  GameObject* a = GameObject::Create("a", &root->transform());
  GameObject* b = GameObject::Create("b", &a->transform());
  auto* hb = b->AddComponent<Health>();
  // Armour derives from Health, so lookups for Health find it as well.
  auto* ha = a->AddComponent<Armour>();
  root->AddComponent<Marker>();
  EXPECT_EQ(root->GetComponentInChildren<Health>(), ha) << "depth first, nearest first";
  EXPECT_EQ(root->GetComponentsInChildren<Health>().size(), 2u);
  EXPECT_EQ(b->GetComponentInParent<Marker>(), root->GetComponent<Marker>());
  EXPECT_EQ(b->GetComponentInParent<Health>(), hb);
  a->SetActive(false);
  // With a switched off, b below it is inactive too, so the default search finds neither; passing
  // true includes them.
  EXPECT_EQ(root->GetComponentInChildren<Health>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Health>(true), ha);
  EXPECT_EQ(root->GetComponentsInChildren<Health>(true).size(), 2u);
  EXPECT_EQ(w.FindObjectOfType<Health>(), nullptr) << "inactive objects are not found";
  a->SetActive(true);
  EXPECT_EQ(FindObjectOfType<Armour>(), ha);
  EXPECT_EQ(FindObjectsOfType<Health>().size(), 2u);
  EXPECT_EQ(GameObject::Find("b"), b);
  EXPECT_EQ(root->GetComponent<Transform>(), &root->transform());
}

TEST(Messages, ReachEveryComponentWithAHandlerAndNeedNoReceiver) {
  World w;
  GameObject* go = GameObject::Create("unit");
  auto* h = go->AddComponent<Health>();
  auto* a = go->AddComponent<Armour>();
  go->AddComponent<Marker>();
  go->SendMessage("OnFall");
  go->SendMessage("OnDamage", 4);
  go->SendMessage("NobodyListens");
  EXPECT_EQ(h->falls, 1);
  EXPECT_EQ(a->falls, 1);
  EXPECT_EQ(h->hp, 6);
  // Armour takes half, so 10 - 4 / 2 = 8, while the plain Health beside it goes from 10 to 6.
  EXPECT_EQ(a->hp, 8) << "the derived handler replaces the base one";
  EXPECT_TRUE(MessageTable::IsKnown("OnFall"));
  // Asking whether a name is known tells a misspelt message from one that merely has no receiver.
  EXPECT_FALSE(MessageTable::IsKnown("OnFal"));
}

TEST(Messages, HandlerDestroyingItsObjectAtOnceEndsTheDelivery) {
  struct Bomb : Behaviour {
    static void RegisterMessages(MessageTable& t) { t.Add("OnFall", &Bomb::OnFall); }
    void OnFall() { DestroyImmediate(&gameObject()); }
  };
  World w;
  GameObject* go = GameObject::Create("unit");
  // Bomb is added ahead of Health, so the object disappears while a handler is still waiting;
  // delivery has to stop without touching it.
  go->AddComponent<Bomb>();
  go->AddComponent<Health>();
  Ref<GameObject> r(go);
  go->SendMessage("OnFall");
  EXPECT_FALSE(r);
}

TEST(Messages, ArgumentOfTheWrongTypeIsReportedNotMisread) {
  World w;
  auto* h = GameObject::Create("unit")->AddComponent<Health>();
  Log::SetEcho(false);
  // 2.5 is a double and the handler takes an int. The value is not converted: the call is dropped,
  // hp stays at 10 and the log says why.
  h->SendMessage("OnDamage", 2.5);
  Log::SetEcho(true);
  EXPECT_EQ(h->hp, 10);
  EXPECT_TRUE(Log::Contains("argument type does not match"));
}

TEST(Messages, CallbackArgument) {
  struct Door : Behaviour {
    static void RegisterMessages(MessageTable& t) { t.Add("Open", &Door::Open); }
    void Open(const std::function<void(bool)>& done) { done(true); }
  };
  World w;
  GameObject::Create("door")->AddComponent<Door>();
  bool called = false;
  // The lambda is wrapped explicitly because the argument's type has to match the handler's
  // parameter, and a bare lambda has a type of its own.
  GameObject::Find("door")->SendMessage("Open", std::function<void(bool)>([&](bool ok) { called = ok; }));
  EXPECT_TRUE(called);
}

TEST(Events, CallInAddOrderAndSurviveChangesDuringACall) {
  Event<void(int)> e;
  std::vector<std::string> calls;
  // Declared ahead of the first handler, which captures it by reference and needs the value that
  // is assigned only after that handler has been added.
  Connection second;
  Connection first = e.Add([&](int v) {
    calls.push_back("first" + std::to_string(v));
    e.Remove(second);                              // removed before its turn: not called
    e.Add([&](int) { calls.push_back("late"); });  // added during the call: from the next raise on
  });
  second = e.Add([&](int) { calls.push_back("second"); });
  e.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
  e.Remove(first);
  // With first removed, the one handler left is the one added during the first call.
  e.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1", "late"}));
}

struct Listener {
  int hits = 0;
  void OnHit(int) { ++hits; }
  void Other(int) {}
};

TEST(Events, RemovalBySameMemberHandler) {
  Event<void(int)> e;
  Listener a, b;
  e.Add(&a, &Listener::OnHit);
  e.Add(&b, &Listener::OnHit);
  e.Add(&a, &Listener::Other);
  // Removal matches the object and the member function together, so b's OnHit and a's Other stay,
  // which makes the count of 2 below.
  e.Remove(&a, &Listener::OnHit);
  e(1);
  EXPECT_EQ(a.hits, 0);
  EXPECT_EQ(b.hits, 1);
  EXPECT_EQ(e.Count(), 2u);
  {
    // The connection ends with this block, before the next raise; otherwise a.hits would become
    // 100.
    ScopedConnection<void(int)> scoped(e, e.Add([&](int) { a.hits += 100; }));
  }
  e(1);
  EXPECT_EQ(a.hits, 0) << "a scoped connection removes itself";
}

TEST(Instantiate, ClonesTheHierarchyAndRedirectsInnerReferences) {
  World w;
  GameObject* outside = GameObject::Create("outside");
  GameObject* tpl = GameObject::Create("Soldier");
  GameObject* hand = GameObject::Create("Hand", &tpl->transform());
  hand->transform().SetLocalPosition({0.5f, 1, 0});
  auto* hp = hand->AddComponent<Health>();
  hp->hp = 42;
  auto* link = tpl->AddComponent<Link>();
  link->target = hp;
  link->outside = outside;
  link->hand = &hand->transform();
  tpl->SetTag("Katana");
  tpl->SetLayer(9);

  // The template holds values that differ from the defaults, so what the clone shows below must
  // have been copied.
  GameObject* clone = Instantiate(*tpl, Vec3{10, 0, 0}, Quat::Identity());
  auto* cl = clone->GetComponent<Link>();
  GameObject* cloneHand = &clone->transform().Find("Hand")->gameObject();
  ASSERT_NE(cl, nullptr);
  EXPECT_NE(cloneHand, hand);
  // The reference must point to the clone's own Health; pointing at the template's would let one
  // soldier's damage reach another.
  EXPECT_EQ(cl->target.get(), cloneHand->GetComponent<Health>());
  EXPECT_EQ(cl->target->hp, 42);
  EXPECT_EQ(cl->hand.get(), &cloneHand->transform());
  EXPECT_EQ(cl->outside.get(), outside) << "references leaving the hierarchy are kept";
  EXPECT_EQ(clone->tag(), "Katana");
  EXPECT_EQ(clone->layer(), 9);
  // The clone's root stands at x = 10 and the hand keeps its local offset of 0.5.
  EXPECT_NEAR(cloneHand->transform().position().x, 10.5f, 1e-5);
  // Changing the clone leaves the original alone.
  cl->target->hp = 1;
  EXPECT_EQ(hp->hp, 42);
}

TEST(Instantiate, CloneGetsLifecycleAfterTheWholeTreeIsBuilt) {
  // Awake records what it finds through the reference: -1 means it has not run, -2 that the
  // reference was empty, anything else the other component's hp.
  struct Seer : Behaviour {
    Ref<Health> other;
    int seenHp = -1;
    void Awake() override { seenHp = other ? other->hp : -2; }
  };
  World w;
  GameObject* tpl = GameObject::Create("tpl");
  tpl->SetActive(false);
  auto* seer = tpl->AddComponent<Seer>();
  GameObject* kid = GameObject::Create("kid", &tpl->transform());
  seer->other = kid->AddComponent<Health>();
  // The template is awoken once here, so the test also shows that a clone of an awoken object
  // still gets an Awake of its own.
  tpl->SetActive(true);
  tpl->SetActive(false);
  // Fields are copied to the clone, so the mark has to be set back before cloning, or the clone
  // would start with the template's 10.
  seer->seenHp = -1;
  GameObject* inactiveClone = Instantiate(*tpl);
  EXPECT_EQ(inactiveClone->GetComponent<Seer>()->seenHp, -1) << "an inactive clone is not awoken";
  inactiveClone->SetActive(true);
  EXPECT_EQ(inactiveClone->GetComponent<Seer>()->seenHp, 10);
}

TEST(Resources, TemplatesAreBuiltOnceAndUnknownPathsAnswerNone) {
  World w;
  int builds = 0;
  // The builder holds the local counter by reference, so it must not run after this test has
  // ended.
  Resources::Register("Prefabs/Test/Box", [&](GameObject& root) {
    ++builds;
    root.AddComponent<Health>()->hp = 7;
  });
  Resources::RegisterPrefix("Prefabs/Levels/", [](std::string_view path, GameObject& root) {
    // The prefix "Prefabs/Levels/" is 15 characters long, so "Prefabs/Levels/2" leaves "2".
    // Returning false for 3 and above tells Load that nothing exists at that path.
    int n = std::atoi(std::string(path.substr(15)).c_str());
    if (n >= 3) return false;
    root.AddComponent<Health>()->hp = n;
    return true;
  });
  GameObject* t = Resources::Load("Prefabs/Test/Box");
  ASSERT_NE(t, nullptr);
  // The second load answers with the same template object, so changing it would affect later
  // clones.
  EXPECT_EQ(Resources::Load("Prefabs/Test/Box"), t);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(FindObjectOfType<Health>(), nullptr) << "templates are not part of the scene";
  GameObject* a = Instantiate(*t);
  EXPECT_EQ(a->GetComponent<Health>()->hp, 7);
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_EQ(FindObjectsOfType<Health>().size(), 1u);
  GameObject* lvl = Resources::Load("Prefabs/Levels/2");
  ASSERT_NE(lvl, nullptr);
  EXPECT_EQ(lvl->GetComponent<Health>()->hp, 2);
  Log::SetEcho(false);
  EXPECT_EQ(Resources::Load("Prefabs/Levels/5"), nullptr);
  EXPECT_EQ(Resources::Load("Prefabs/Nothing"), nullptr);
  Log::SetEcho(true);
  EXPECT_TRUE(Log::Contains("nothing at \"Prefabs/Nothing\""));
  // A live clone can be instantiated the same way.
  a->GetComponent<Health>()->hp = 3;
  EXPECT_EQ(Instantiate(*a)->GetComponent<Health>()->hp, 3);
  Resources::ClearAll();
}

TEST(Resources, DataPathsNeverLeaveTheAssetsFolder) {
  // What counts is a whole ".." step, with either kind of slash, or a leading slash. In "a/..b/c"
  // the dots merely begin a name, so that path is accepted.
  struct Case {
    const char* path;
    bool safe;
  } cases[] = {{"data/levels.json", true}, {"../etc/passwd", false}, {"/etc/passwd", false},
               {"data/../../x", false},    {"a/..b/c", true},        {"", false},
               {"a\\..\\b", false}};
  for (auto& c : cases) EXPECT_EQ(Resources::IsSafeRelativePath(c.path), c.safe) << c.path;
  Log::SetEcho(false);
  EXPECT_FALSE(Resources::LoadText("../CMakeLists.txt").has_value());
  Log::SetEcho(true);
}

// The log keeps the newest lines in order, round and round its ring, and starts afresh after Clear.
TEST(LogRing, KeepsTheNewestLinesInOrderAcrossWrapsAndClears) {
  Log::SetEcho(false);
  Log::Clear();
  const size_t cap = Log::kCapacity;
  // The totals cover a ring partly filled, exactly full, just wrapped, and wrapped three times
  // over.
  for (size_t total : {size_t(3), cap, cap + 7, 3 * cap + 1}) {
    SCOPED_TRACE(total);
    Log::Clear();
    // Every fifth line is long, so as the ring goes round, slots that held short texts take long
    // ones and the reverse.
    for (size_t i = 0; i < total; ++i)
      Log::Infof("line %zu%s", i, i % 5 ? "" : " with a tail long enough to need its own buffer");
    const auto lines = Log::Lines();
    const size_t kept = std::min(total, cap);
    ASSERT_EQ(lines.size(), kept);
    const size_t first = total - kept;
    for (size_t k : {size_t(0), kept / 2, kept - 1}) {
      const size_t i = first + k;
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(lines[k].text.rfind("line " + std::to_string(i), 0), 0u) << k;
      EXPECT_EQ(lines[k].text.find("tail") != std::string::npos, i % 5 == 0) << k;
    }
    EXPECT_TRUE(Log::Contains("line " + std::to_string(total - 1)));
  }
  Log::Clear();
  EXPECT_TRUE(Log::Lines().empty());
  Log::SetEcho(true);
}

// Which lines reach stderr: warnings and errors by default, everything when verbose, nothing when
// muted; the ring keeps every line whatever reaches the terminal.
TEST(LogRouting, EchoesFromTheChosenLevelUpAndAlwaysKeepsTheLine) {
  struct Case {
    bool echo;
    LogLevel lowest, level;
    bool printed;
  } cases[] = {
      {true, LogLevel::Warning, LogLevel::Info, false}, {true, LogLevel::Warning, LogLevel::Warning, true},
      {true, LogLevel::Warning, LogLevel::Error, true}, {true, LogLevel::Info, LogLevel::Info, true},
      {true, LogLevel::Info, LogLevel::Error, true},    {true, LogLevel::Error, LogLevel::Warning, false},
      {false, LogLevel::Info, LogLevel::Info, false},   {false, LogLevel::Warning, LogLevel::Error, false},
  };
  // The echo level is global, so it is remembered here and put back after the cases.
  const LogLevel before = Log::EchoLevel();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.level)) + " at lowest " + ToString(c.lowest) +
                 (c.echo ? "" : ", muted"));
    Log::Clear();
    Log::SetEcho(c.echo);
    Log::SetEchoLevel(c.lowest);
    EXPECT_EQ(Log::Echoes(c.level), c.printed);
    // Capturing starts after the log is set up and ends right after the one write, so err holds
    // nothing but that line's output.
    testing::internal::CaptureStderr();
    Log::Write(c.level, "hitt Body");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.printed ? "[" + std::string(ToString(c.level)) + "] hitt Body\n" : "");
    // This check is fatal because the lines after it index the first entry.
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0].text, "hitt Body");
    EXPECT_EQ(Log::Lines()[0].level, c.level);
  }
  Log::Clear();
  Log::SetEchoLevel(before);
  Log::SetEcho(true);
}

}  // namespace
}  // namespace zen::test
