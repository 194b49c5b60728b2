/*
 * Bakes small pieces of geometry straight into NavMeshData, with no agents or frames involved, and
 * questions the result through SamplePosition, CalculatePath and Raycast. Points are chosen so
 * that a hit or a miss has only one explanation, with the search distance kept shorter than the
 * way to any other ground. The last test goes through a World instead, to show that the static
 * NavMesh calls follow the surface held by its NavSystem.
 */
#include "platform/nav/nav_mesh_data.h"

#include "nav_fixture.h"
#include "platform/nav/nav_mesh.h"

namespace zen::test {
namespace {

// One way of describing ground. `inside` must be found at its own x and z, and `outside` must have
// no ground within 1 m.
struct GroundCase {
  const char* name;
  NavBuildInput input;
  Vec3 inside, outside;
};

// Triangles, boxes and turned boxes must all give ground where the geometry is and none elsewhere.
TEST(NavMeshBake, GroundFromTrianglesAndBoxesLiesWhereTheGeometryIs) {
  NavBuildInput boxes;
  boxes.groundBoxes.push_back({{0, -0.5f, 0}, {3, 0.5f, 10}, Quat{}});
  NavBuildInput turned;  // 3 x 10 turned a quarter: now long along x
  // Turned, the ground reaches x = ±10 and z = ±3. The probes (8, 0, 2) and (0, 0, 6) would swap
  // their answers if the rotation were dropped.
  turned.groundBoxes.push_back({{0, -0.5f, 0}, {3, 0.5f, 10}, Quat::Euler(0, 90, 0)});
  const GroundCase cases[] = {
      {"triangles", Field(3, 10), {2, 0, 8}, {6, 0, 0}},
      {"box", boxes, {2, 0, 8}, {6, 0, 0}},
      {"turned box", turned, {8, 0, 2}, {0, 0, 6}},
  };
  for (const GroundCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = NavMeshData::Bake(c.input, {});
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->polygonCount(), 0);
    NavMeshHit hit;
    // Sampled from 0.5 m above, so the returned height has to come from the surface and not from
    // the query point.
    ASSERT_TRUE(mesh->SamplePosition(c.inside + Vec3{0, 0.5f, 0}, 1, hit));
    EXPECT_NEAR(hit.position.x, c.inside.x, 0.05f);
    EXPECT_NEAR(hit.position.z, c.inside.z, 0.05f);
    EXPECT_NEAR(hit.position.y, 0, 0.06f) << "positions handed out sit on the ground, not on the voxel tops";
    EXPECT_FALSE(mesh->SamplePosition(c.outside, 1, hit));
  }
}

TEST(NavMeshBake, DownwardFacingGroundOrBadIndicesGiveNoSurface) {
  // These tests have no fixture to silence the log, so the echo is switched off here and must be
  // switched on again at the end.
  Log::SetEcho(false);
  NavBuildInput flipped = Field(3, 3);
  // The same two triangles with their winding reversed, so that they face down.
  flipped.indices = {0, 2, 1, 0, 3, 2};
  EXPECT_EQ(NavMeshData::Bake(flipped, {}), nullptr);
  NavBuildInput bad = Field(3, 3);
  // There are only four vertices, so 9 is out of range.
  bad.indices.back() = 9;
  Log::Clear();
  EXPECT_EQ(NavMeshData::Bake(bad, {}), nullptr);
  EXPECT_TRUE(Log::Contains("indices"));
  Log::SetEcho(true);
}

TEST(NavMeshBake, ObstaclesAreCarvedOutByTheAgentRadius) {
  NavBuildInput in = Field(10, 10);
  in.obstacles.push_back(Block({-5, 0.5f, 0}, {1, 1, 1}));
  in.obstacles.push_back(Block({5, 0.5f, 0}, {2, 1, 0.25f}, 45));
  NavBuildSettings s;
  s.agentRadius = 0.5f;
  auto mesh = NavMeshData::Bake(in, s);
  ASSERT_NE(mesh, nullptr);
  NavMeshHit hit;
  for (const NavObstacle& o : in.obstacles) {
    // Even across the thin turned wall, the nearest ground is 0.25 + 0.5 = 0.75 m from the centre,
    // beyond the 0.6 m search.
    EXPECT_FALSE(mesh->SamplePosition(o.box.center, 0.6f, hit));
    ASSERT_TRUE(mesh->SamplePosition(o.box.center, 4, hit));
    // The 0.15 m taken off the radius leaves room for voxel rounding at the carved edge.
    EXPECT_FALSE(InsideFootprint(o, hit.position, s.agentRadius - 0.15f));
  }
  // The turned wall blocks along its own long axis, not across it.
  const NavBox& turned = in.obstacles[1].box;
  const Vec3 along = turned.rotation * Vec3::Right(), across = turned.rotation * Vec3::Forward();
  const Vec3 base{turned.center.x, 0, turned.center.z};
  // The wall's half length is 2 m, so 1.5 m along it is still blocked, while 1.5 m across is well
  // past the 0.75 m clearance. A yaw of the wrong sign would swap the two answers.
  EXPECT_FALSE(mesh->SamplePosition(base + along * 1.5f, 0.3f, hit));
  EXPECT_TRUE(mesh->SamplePosition(base + across * 1.5f, 0.3f, hit));
}

TEST(NavMeshBake, ObstacleTopsAreNotGround) {
  NavBuildInput in = Field(10, 10);
  in.obstacles.push_back(Block({0, 1, 0}, {3, 1, 3}));
  auto mesh = NavMeshData::Bake(in, {});
  ASSERT_NE(mesh, nullptr);
  NavMeshHit hit;
  // The box top is at y = 2. The field lies 2 m below and the box's sides are 3 m away, so within
  // 1.5 m only the top itself could answer.
  EXPECT_FALSE(mesh->SamplePosition({0, 2, 0}, 1.5f, hit));
}

TEST(NavMeshQueries, PathGoesRoundAWallAndRaysStopAtIt) {
  NavBuildInput in = Field(10, 10);
  const NavObstacle wall = Block({0, 1, 0}, {6, 1, 0.5f});
  in.obstacles.push_back(wall);
  auto mesh = NavMeshData::Bake(in, {});
  ASSERT_NE(mesh, nullptr);

  NavMeshPath path;
  ASSERT_TRUE(mesh->CalculatePath({0, 0, -5}, {0, 0, 5}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LT(FlatDistance(path.corners.front(), {0, 0, -5}), 0.05f);
  EXPECT_LT(FlatDistance(path.corners.back(), {0, 0, 5}), 0.05f);
  // Corners clear of the wall are not enough, since a straight leg between them could still cut
  // through it; each leg is sampled at steps of a twentieth.
  for (size_t i = 0; i + 1 < path.corners.size(); ++i)
    for (float t = 0; t <= 1; t += 0.05f)
      EXPECT_FALSE(InsideFootprint(wall, Lerp(path.corners[i], path.corners[i + 1], t), 0.2f));

  NavMeshHit hit;
  // True means the ray was blocked. It stops short of the wall's face at z = -0.5 by the agent's
  // clearance, and the normal points back towards the start.
  EXPECT_TRUE(mesh->Raycast({0, 0, -5}, {0, 0, 5}, hit));
  EXPECT_LT(hit.position.z, -0.5f);
  EXPECT_GT(hit.position.z, -1.5f);
  EXPECT_LT(hit.normal.z, -0.9f);
  // At x = 8 the ray passes the wall's end at x = 6. An unblocked ray returns false but still
  // fills in its end point as the position.
  EXPECT_FALSE(mesh->Raycast({8, 0, -5}, {8, 0, 5}, hit));
  EXPECT_NEAR(hit.position.z, 5, 0.01f);
}

TEST(NavMeshBake, TheSameInputBakedAgainGivesTheSameSurfaceAndAnotherOneItsOwn) {
  // Surfaces are kept by their input: an input met again (the same level set up anew) must give
  // the very surface baked first, and one that differs by a wall or a setting must not.
  NavBuildInput open = Field(10, 10);
  NavBuildInput walled = open;
  walled.obstacles.push_back(Block({0, 1, 0}, {6, 1, 0.5f}));
  NavBuildSettings wide;
  // The wall ends at x = 6, so the wide agent has to pass beyond 7.5 and, with the field's edge
  // cut back to 8.5, still gets through.
  wide.agentRadius = 1.5f;
  auto corners = [](const NavMeshData& m) {
    NavMeshPath path;
    EXPECT_TRUE(m.CalculatePath({-3, 0, -5}, {3, 0, 5}, path));
    return path.corners;
  };
  auto first = NavMeshData::Bake(walled, {});
  ASSERT_NE(first, nullptr);
  const int polygons = first->polygonCount();
  const std::vector<Vec3> route = corners(*first);
  auto other = NavMeshData::Bake(open, {});
  auto otherWide = NavMeshData::Bake(walled, wide);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(otherWide, nullptr);
  // Going round the wall's hole takes more polygons than the open field.
  EXPECT_LT(other->polygonCount(), polygons);
  EXPECT_EQ(corners(*other).size(), 2u) << "no wall in the way";
  EXPECT_NE(corners(*otherWide), route) << "a wider agent keeps farther from the wall";
  first.reset();  // the kept surface outlives the mesh made from it
  auto again = NavMeshData::Bake(walled, {});
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->polygonCount(), polygons);
  const std::vector<Vec3> routeAgain = corners(*again);
  ASSERT_EQ(routeAgain.size(), route.size());
  for (size_t i = 0; i < route.size(); ++i) {
    // Compared exactly, not within a tolerance: the same input must give the same surface, even
    // with two other bakes in between.
    EXPECT_EQ(routeAgain[i].x, route[i].x);
    EXPECT_EQ(routeAgain[i].z, route[i].z);
  }
}

TEST(NavMeshQueries, StaticCallsUseTheCurrentWorldsSurface) {
  World world;
  NavMeshHit hit;
  // Without a baked surface the static query simply finds nothing.
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 1, hit));
  ASSERT_TRUE(world.GetOrAddSubsystem<NavSystem>().Bake(Field(4, 4)));
  EXPECT_TRUE(NavMesh::SamplePosition({0, 0.3f, 0}, 1, hit));
  world.GetOrAddSubsystem<NavSystem>().SceneUnloading();
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 1, hit));
}

}  // namespace
}  // namespace zen::test
