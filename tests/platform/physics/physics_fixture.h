// A small scene builder for physics tests: a world, a ground and helpers to make bodies.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace zen::test {

/// Records the physics messages an object receives, in order.
class ContactLog : public Behaviour {
 public:
  // Ties message names to handlers; a message without an entry here is not logged.
  static void RegisterMessages(MessageTable& t) {
    t.Add("OnTriggerEnter", &ContactLog::OnTriggerEnter);
    t.Add("OnTriggerExit", &ContactLog::OnTriggerExit);
    t.Add("OnCollisionEnter", &ContactLog::OnCollisionEnter);
    t.Add("OnCollisionExit", &ContactLog::OnCollisionExit);
  }
  void OnTriggerEnter(Collider& c) { Record("TriggerEnter", c); }
  void OnTriggerExit(Collider& c) { Record("TriggerExit", c); }
  void OnCollisionEnter(Collision& c) {
    // The entry names the other object's collider, so A's log reads "CollisionEnter:B".
    Record("CollisionEnter", *c.collider);
    lastCollision = c;
  }
  void OnCollisionExit(Collision& c) { Record("CollisionExit", *c.collider); }
  void Record(const char* what, Collider& c) {
    // The name is copied into the entry, so the log does not depend on the other object staying
    // alive.
    entries.push_back(std::string(what) + ":" + c.gameObject().name());
  }
  // Matches by prefix: "CollisionEnter" counts enters with any object, and "CollisionEnter:B"
  // would also count one with "Ball". Names in a test should not be prefixes of each other.
  int Count(const std::string& what) const {
    int n = 0;
    for (auto& e : entries) n += e.rfind(what, 0) == 0;
    return n;
  }
  std::vector<std::string> entries;
  // Holds the latest Enter only; exits leave it unchanged.
  Collision lastCollision;
};

class PhysicsTest : public ::testing::Test {
 protected:
  // These settings are static and outlive a test's world, so each test starts by resetting them.
  void SetUp() override {
    Time::Reset();
    Physics::ResetLayerCollisions();
    Physics::SetQueriesHitTriggers(false);
  }
  void TearDown() override { Physics::ResetLayerCollisions(); }

  /// Steps `n` fixed steps (one frame of 0.02 s each).
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Frame(0.02f);
  }
  // `y` is the height of the top face: the slab is 1 m thick, so its centre goes half a metre
  // lower.
  GameObject* Ground(float y = 0) {
    GameObject* g = GameObject::Create("Ground");
    g->transform().SetPosition({0, y - 0.5f, 0});
    g->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    return g;
  }
  GameObject* Ball(const std::string& name, const Vec3& p, float radius = 0.5f, float mass = 1) {
    GameObject* g = GameObject::Create(name);
    g->transform().SetPosition(p);
    g->AddComponent<SphereCollider>()->SetRadius(radius);
    g->AddComponent<Rigidbody>()->SetMass(mass);
    return g;
  }
  // Adds no Rigidbody, so the box is a static collider until the caller adds one.
  GameObject* Box(const std::string& name, const Vec3& p, const Vec3& size, bool trigger = false) {
    GameObject* g = GameObject::Create(name);
    g->transform().SetPosition(p);
    auto* b = g->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetTrigger(trigger);
    return g;
  }

  // A test that makes another World current has to call MakeCurrent() on this one before using the
  // helpers again.
  World world;
};

}  // namespace zen::test
