// Shared scenery for the navigation tests: a flat field with optional box obstacles.
#pragma once

#include <gtest/gtest.h>

#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

namespace zen::test {

/// A flat field on y = 0 spanning x in [-halfX, halfX], z in [-halfZ, halfZ], wound upwards.
inline NavBuildInput Field(float halfX, float halfZ, float y = 0) {
  NavBuildInput in;
  in.vertices = {{-halfX, y, -halfZ}, {-halfX, y, halfZ}, {halfX, y, halfZ}, {halfX, y, -halfZ}};
  in.indices = {0, 1, 2, 0, 2, 3};
  return in;
}

inline NavObstacle Block(Vec3 center, Vec3 half, float yawDeg = 0) {
  return NavObstacle{NavBox{center, half, Quat::Euler(0, yawDeg, 0)}};
}

/// True when `p` lies inside the obstacle's footprint grown by `margin`.
inline bool InsideFootprint(const NavObstacle& o, const Vec3& p, float margin) {
  const Vec3 local = o.box.rotation.Inverse() * (p - o.box.center);
  return std::abs(local.x) < o.box.halfExtents.x + margin && std::abs(local.z) < o.box.halfExtents.z + margin;
}

inline float FlatDistance(const Vec3& a, const Vec3& b) {
  return Distance(Vec3{a.x, 0, a.z}, Vec3{b.x, 0, b.z});
}

class NavWorld : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.f / 60.f;
  void SetUp() override {
    Time::Reset();
    Log::Clear();
    Log::SetEcho(false);
  }
  void TearDown() override { Log::SetEcho(true); }

  NavSystem& nav() { return world.GetOrAddSubsystem<NavSystem>(); }
  void Bake(const NavBuildInput& in, const NavBuildSettings& s = {}) { ASSERT_TRUE(nav().Bake(in, s)); }

  NavMeshAgent* Agent(const Vec3& at, float speed = 3.5f, const char* name = "agent") {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    auto* a = go->AddComponent<NavMeshAgent>();
    a->SetSpeed(speed);
    return a;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  /// Steps until `done` holds or `max` frames pass; the number of frames taken.
  template <class F>
  int FramesUntil(int max, F&& done) {
    for (int i = 0; i < max; ++i) {
      if (done()) return i;
      world.Frame(kDt);
    }
    return max;
  }

  World world;
};

}  // namespace zen::test
