/*
 * Checks how NavMeshSurface gathers NavMeshSource components from the scene and bakes them into
 * the world's NavSystem. Tests build a small scene from sources, call BuildNavMesh and probe
 * points on the surface that results, then alter the scene or the collecting rule and build again.
 */
#include "platform/nav/nav_mesh_surface.h"

#include "nav_fixture.h"
#include "platform/nav/nav_mesh_source.h"

namespace zen::test {
namespace {

class Surface : public NavWorld {
 protected:
  // `size` is the full extent and not the half extent: a ground box 1 m high centred at y = -0.5
  // has its top at y = 0.
  NavMeshSource* Source(const char* name, NavMeshSource::Kind kind, Vec3 pos, Vec3 size, float yaw = 0,
                        Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetPosition(pos);
    go->transform().SetRotation(Quat::Euler(0, yaw, 0));
    auto* s = go->AddComponent<NavMeshSource>();
    s->kind = kind;
    s->size = size;
    return s;
  }
  // Also false when there is no surface at all, so a negative answer means something only after a
  // successful build.
  bool Walkable(Vec3 p, float within = 0.3f) {
    NavMeshHit hit;
    return nav().navMesh() && nav().navMesh()->SamplePosition(p, within, hit);
  }
};

TEST_F(Surface, BakesTheSourcesOfTheSceneWithTheirTransforms) {
  GameObject* level = GameObject::Create("level");
  auto* surface = level->AddComponent<NavMeshSurface>();
  Source("ground", NavMeshSource::Kind::Walkable, {0, -0.5f, 0}, {20, 1, 20}, 0, &level->transform());
  // A 1 x 6 wall turned to run along x, and a scaled mesh ramp-free floor patch far away.
  Source("wall", NavMeshSource::Kind::Obstacle, {0, 1, 5}, {1, 2, 6}, 90);
  NavMeshSource* off = Source("ignored", NavMeshSource::Kind::Obstacle, {-5, 1, -5}, {2, 2, 2});
  off->SetEnabled(false);
  GameObject* patch = GameObject::Create("patch");
  patch->transform().SetPosition({30, 0, 0});
  patch->transform().SetLocalScale({2, 1, 2});
  auto* mesh = patch->AddComponent<NavMeshSource>();
  mesh->shape = NavMeshSource::Shape::Mesh;
  mesh->vertices = {{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}};
  mesh->indices = {0, 1, 2, 0, 2, 3};

  ASSERT_TRUE(surface->BuildNavMesh());
  EXPECT_TRUE(Walkable({0, 0, 0}));
  EXPECT_FALSE(Walkable({2, 0, 5})) << "the turned wall covers x in [-3, 3]";
  // An unturned wall would reach from z = 2 to 8 and block this point.
  EXPECT_TRUE(Walkable({0, 0, 7}));
  EXPECT_TRUE(Walkable({-5, 0, -5})) << "a disabled source is left out";
  // The unscaled patch would end 2 m from its centre, so ground 3 m out shows that the scale was
  // applied.
  EXPECT_TRUE(Walkable({30 + 3, 0, 3})) << "the patch is scaled to 8 x 8";

  // Only the ground is a child of the level. The wall and the patch are roots of their own, so
  // both drop out of the next bake.
  surface->collectChildrenOnly = true;
  ASSERT_TRUE(surface->BuildNavMesh());
  EXPECT_TRUE(Walkable({2, 0, 5}));
  EXPECT_FALSE(Walkable({30, 0, 0}));

  surface->RemoveData();
  EXPECT_EQ(nav().navMesh(), nullptr);
}

TEST_F(Surface, AFailedBakeKeepsTheOldSurface) {
  GameObject* level = GameObject::Create("level");
  auto* surface = level->AddComponent<NavMeshSurface>();
  surface->collectChildrenOnly = true;
  Source("ground", NavMeshSource::Kind::Walkable, {0, -0.5f, 0}, {10, 1, 10}, 0, &level->transform());
  ASSERT_TRUE(surface->BuildNavMesh());
  // Destroyed at once, so that the only ground is already gone when the next line builds.
  DestroyImmediate(&level->transform().GetChild(0)->gameObject());
  EXPECT_FALSE(surface->BuildNavMesh());
  EXPECT_TRUE(Log::Contains("no ground"));
  EXPECT_TRUE(Walkable({0, 0, 0}));
}

}  // namespace
}  // namespace zen::test
