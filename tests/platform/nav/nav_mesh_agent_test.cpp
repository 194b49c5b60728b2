/*
 * Drives NavMeshAgent through whole frames on small baked fields and checks where agents end up,
 * how fast they move and what they report about their path. A typical test bakes a surface,
 * creates an agent, sets a destination and steps the world at 60 Hz, then compares positions on
 * the xz plane with some room for voxel rounding. Others change the transform, the enabled state
 * or the surface on the way, to show which state survives.
 */
#include "platform/nav/nav_mesh_agent.h"

#include <cfloat>

#include "nav_fixture.h"

namespace zen::test {
namespace {

class Agents : public NavWorld {};

TEST_F(Agents, WalkRoundAWallToTheDestinationOnTheGround) {
  NavBuildInput in = Field(10, 10);
  // Half extents: the wall spans x in [-5, 5] and z in [-0.5, 0.5], which leaves a way round on
  // both sides of the 20 m wide field.
  const NavObstacle wall = Block({0, 1, 0}, {5, 1, 0.5f});
  in.obstacles.push_back(wall);
  Bake(in);
  NavMeshAgent* a = Agent({0, 0, -6}, 4);
  const Vec3 goal{0, 0, 6};
  ASSERT_TRUE(a->SetDestination(goal));
  EXPECT_TRUE(a->pathPending());
  bool everInside = false;
  float maxLift = 0;
  // The predicate runs before each frame, so it also records the whole walk: a short cut through
  // the wall or a hop off the ground shows up even if the agent arrives properly.
  FramesUntil(600, [&] {
    const Vec3 p = a->transform().position();
    everInside |= InsideFootprint(wall, p, 0);
    maxLift = std::max(maxLift, std::abs(p.y));
    return FlatDistance(p, goal) < 0.1f;
  });
  EXPECT_FALSE(everInside);
  EXPECT_LT(FlatDistance(a->transform().position(), goal), 0.1f);
  EXPECT_LT(maxLift, 0.06f) << "the transform stays on the ground";
  EXPECT_TRUE(a->hasPath());
  EXPECT_FALSE(a->pathPending());
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_LT(a->remainingDistance(), 0.1f);
}

TEST_F(Agents, DestinationOffTheSurfaceBecomesItsNearestPoint) {
  Bake(Field(5, 10));
  struct Case {
    const char* name;
    Vec3 target, expected;
  } cases[] = {
      {"beyond the far edge", {0, 0, 40}, {0, 0, 10}},
      {"beside the field", {12, 0, 3}, {5, 0, 3}},
      {"high above", {2, 8, 2}, {2, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshAgent* a = Agent({0, 0, 0}, 6);
    ASSERT_TRUE(a->SetDestination(c.target));
    // The surface ends about one agent radius (0.4, rounded out to voxels) short of the edge.
    EXPECT_LT(FlatDistance(a->destination(), c.expected), 0.7f);
    EXPECT_NEAR(a->destination().y, 0, 0.06f);
    // The path flags come first, so a distance read before the path has been worked out cannot end
    // the wait early.
    FramesUntil(600, [&] { return a->hasPath() && !a->pathPending() && a->remainingDistance() < 0.05f; });
    EXPECT_LT(FlatDistance(a->transform().position(), a->destination()), 0.1f);
    // Removed at once, so the next case's agent does not start at the same point as a leftover one
    // or have to walk round it.
    DestroyImmediate(&a->gameObject());
  }
}

TEST_F(Agents, AgentsSharingAGoalKeepApart) {
  Bake(Field(10, 10));
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 8; ++i) {
    agents.push_back(Agent({-6.f + i * 1.5f, 0, -8}, 4));
    agents.back()->SetDestination({0, 0, 5});
  }
  Frames(360);
  float closest = 1e9f;
  for (size_t i = 0; i < agents.size(); ++i)
    for (size_t j = i + 1; j < agents.size(); ++j)
      closest = std::min(closest,
                         FlatDistance(agents[i]->transform().position(), agents[j]->transform().position()));
  // Two radii is the distance at which agents just touch. The factor 0.7 lets them squeeze
  // together a little at the crowded goal, but not stand in each other.
  const float touching = agents[0]->radius() * 2;
  EXPECT_GT(closest, touching * 0.7f);
  // Eight agents cannot all stand on one point, so being near the goal is enough.
  for (NavMeshAgent* a : agents) EXPECT_LT(FlatDistance(a->transform().position(), {0, 0, 5}), 3.f);
}

TEST_F(Agents, DisablingStopsWhereItIsAndEnablingPlacesOnTheSurface) {
  NavBuildInput in = Field(10, 10);
  const NavObstacle block = Block({5, 1, 5}, {1, 1, 1});
  in.obstacles.push_back(block);
  Bake(in);
  NavMeshAgent* a = Agent({0, 0, -8}, 4);
  a->SetDestination({0, 0, 8});
  Frames(30);
  a->SetEnabled(false);
  const Vec3 stoppedAt = a->transform().position();
  // Half a second at 4 m/s covers at most 2 m; more than 1 m shows it was really walking when it
  // was switched off.
  EXPECT_GT(stoppedAt.z, -8 + 1);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath());
  Frames(30);
  EXPECT_EQ(a->transform().position(), stoppedAt);

  // While off, the unit is carried into the block; enabling puts the agent on the nearest ground.
  a->transform().SetPosition(block.box.center + Vec3{0.2f, 0, 0.3f});
  a->SetEnabled(true);
  EXPECT_TRUE(a->isOnNavMesh());
  const Vec3 p = a->transform().position();
  // The agent was dropped 0.2 and 0.3 m off the block's centre. The nearest free ground is the 1 m
  // half extent plus the clearance away, hence a lower bound outside the footprint and an upper
  // one of 2 m.
  EXPECT_FALSE(InsideFootprint(block, p, 0.2f));
  EXPECT_LT(FlatDistance(p, block.box.center), 2.f);
  EXPECT_NEAR(p.y, 0, 0.06f);
}

TEST_F(Agents, AccelerationDecidesHowFastSpeedIsReached) {
  Bake(Field(10, 30));
  struct Case {
    float acceleration, minSpeed, maxSpeed;
  } cases[] = {{FLT_MAX, 4.75f, 5.01f}, {8, 0, 8 * kDt + 1e-3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acceleration);
    NavMeshAgent* a = Agent({0, 0, -25}, 5);
    a->SetAcceleration(c.acceleration);
    a->SetDestination({0, 0, 25});
    // One frame tells the cases apart: unlimited acceleration is at about 5 m/s already, while 8
    // m/s² can give no more than 8 / 60 = 0.13 m/s.
    Frames(1);
    const float v = a->velocity().Length();
    EXPECT_GE(v, c.minSpeed);
    EXPECT_LE(v, c.maxSpeed);
    DestroyImmediate(&a->gameObject());
  }
}

TEST_F(Agents, StopsAtTheStoppingDistanceAndWalksBackWhenPushedAway) {
  Bake(Field(10, 10));
  NavMeshAgent* a = Agent({0, 0, -8}, 4);
  a->stoppingDistance = 2;  // brakes at the default acceleration to stop there
  a->SetDestination({0, 0, 6});
  Frames(360);
  const float d = FlatDistance(a->transform().position(), {0, 0, 6});
  EXPECT_GT(d, 1.7f);
  EXPECT_LT(d, 2.05f);
  EXPECT_LT(a->velocity().Length(), 0.05f);
  EXPECT_TRUE(a->hasPath());
  EXPECT_LE(a->remainingDistance(), 2.05f);

  // No new destination is set: the path kept after stopping is what brings the agent back from 8 m
  // away to within its stopping distance.
  a->transform().SetPosition({0, 0, -2});
  Frames(360);
  EXPECT_LT(FlatDistance(a->transform().position(), {0, 0, 6}), 2.05f);
}

TEST_F(Agents, MovingTheTransformReplacesTheAgentThere) {
  NavBuildInput in = Field(10, 10);
  const NavObstacle block = Block({-5, 1, 0}, {1.5f, 1, 1.5f});
  in.obstacles.push_back(block);
  Bake(in);
  NavMeshAgent* a = Agent({6, 0, -8}, 4);
  a->SetDestination({6, 0, 8});
  Frames(20);
  a->transform().SetPosition({3, 0, 2});
  // In one frame the agent covers at most 4 / 60 = 0.07 m, so it must still be next to the new
  // place. Carrying on from its old position would leave it near x = 6.
  Frames(1);
  EXPECT_LT(FlatDistance(a->nextPosition(), {3, 0, 2}), 4 * kDt + 0.05f) << "continues from where it was put";
  Frames(300);
  EXPECT_LT(FlatDistance(a->transform().position(), {6, 0, 8}), 0.1f) << "and keeps its destination";

  // This time the agent stays enabled, so the following frame has to notice the move into the
  // block and put it on free ground.
  a->transform().SetPosition(block.box.center);
  Frames(1);
  EXPECT_FALSE(InsideFootprint(block, a->transform().position(), 0.2f));
  EXPECT_TRUE(a->isOnNavMesh());
}

TEST_F(Agents, WarpKeepsTheDestination) {
  Bake(Field(10, 10));
  NavMeshAgent* a = Agent({0, 0, -8}, 4);
  a->SetDestination({0, 0, 8});
  Frames(5);
  // Warp acts at once: the transform is checked before another frame runs.
  ASSERT_TRUE(a->Warp({-7, 0, 0}));
  EXPECT_LT(FlatDistance(a->transform().position(), {-7, 0, 0}), 0.01f);
  Frames(400);
  EXPECT_LT(FlatDistance(a->transform().position(), {0, 0, 8}), 0.1f);
}

TEST_F(Agents, StoppedAgentsHoldAndResumeAndResetPathForgets) {
  Bake(Field(10, 10));
  NavMeshAgent* a = Agent({0, 0, -8}, 4);
  a->SetAcceleration(FLT_MAX);
  a->SetDestination({0, 0, 8});
  Frames(20);
  a->SetIsStopped(true);
  // Unlimited acceleration also brakes within a frame, so the position to hold is taken after one
  // frame and not at the call.
  Frames(1);
  const Vec3 held = a->transform().position();
  Frames(30);
  EXPECT_LT(FlatDistance(a->transform().position(), held), 0.01f);
  EXPECT_TRUE(a->hasPath());
  a->SetIsStopped(false);
  Frames(30);
  EXPECT_GT(a->transform().position().z, held.z + 1);

  // Unlike stopping, this drops the path, so the agent has nothing to resume.
  a->ResetPath();
  EXPECT_FALSE(a->hasPath());
  Frames(1);
  const Vec3 reset = a->transform().position();
  Frames(30);
  EXPECT_LT(FlatDistance(a->transform().position(), reset), 0.01f);
}

TEST_F(Agents, WithoutUpdatePositionOnlyNextPositionMoves) {
  Bake(Field(10, 10));
  NavMeshAgent* a = Agent({0, 0, -8}, 4);
  a->updatePosition = false;
  a->SetDestination({0, 0, 8});
  const Vec3 start = a->transform().position();
  Frames(60);
  EXPECT_EQ(a->transform().position(), start);
  // One second at 4 m/s reaches z = -4 at best; passing -5 shows that the simulated agent walks on
  // while the transform stays exactly where it was.
  EXPECT_GT(a->nextPosition().z, -8 + 3);
}

TEST_F(Agents, TurnsToFaceItsVelocityAtItsAngularSpeed) {
  Bake(Field(10, 10));
  NavMeshAgent* a = Agent({-8, 0, 0}, 4);  // faces +z, walks +x
  a->angularSpeed = 90;
  a->SetAcceleration(FLT_MAX);
  a->SetDestination({8, 0, 0});
  Frames(1);
  // 90 degrees per second over 1/60 s is a turn of 1.5 degrees, although the velocity points along
  // +x from the start.
  EXPECT_NEAR(Angle(a->transform().forward(), Vec3::Forward()), 90 * kDt, 0.1f);
  // By now 91 frames allow 136 degrees, more than the quarter turn needed.
  Frames(90);
  EXPECT_GT(Dot(a->transform().forward(), Vec3::Right()), 0.99f);
  a->updateRotation = false;
  a->SetDestination({8, 0, 9});
  // The new goal lies roughly 42 degrees off the current heading, and 30 frames would allow 45, so
  // a turn would show clearly in the dot product.
  Frames(30);
  EXPECT_GT(Dot(a->transform().forward(), Vec3::Right()), 0.99f);
}

TEST_F(Agents, ReBakePutsAgentsOnTheNewSurface) {
  NavBuildInput first = Field(10, 10);
  const NavObstacle wall = Block({0, 1, 0}, {10, 1, 0.5f});  // splits the field in two
  first.obstacles.push_back(wall);
  Bake(first);
  NavMeshAgent* a = Agent({0, 0, -6}, 4);
  a->SetDestination({0, 0, 6});
  Frames(200);
  EXPECT_LT(a->transform().position().z, 0) << "the wall cuts the field: the goal cannot be reached";
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);

  Bake(Field(10, 10));  // the next level has no wall
  // No frame has run since the bake, so Bake itself must move existing agents over to the new
  // surface.
  EXPECT_TRUE(a->isOnNavMesh());
  NavMeshHit hit;
  // The origin was inside the wall, so a hit this close proves that the new surface has replaced
  // the old one.
  EXPECT_TRUE(nav().navMesh()->SamplePosition({0, 0, 0}, 0.2f, hit));
  Frames(300);
  EXPECT_LT(FlatDistance(a->transform().position(), {0, 0, 6}), 0.1f) << "the destination carries over";

  nav().SceneUnloading();
  EXPECT_EQ(nav().navMesh(), nullptr);
  EXPECT_FALSE(a->isOnNavMesh());
}

TEST_F(Agents, AgentsWaitForASurfaceAndDestinationsSetMeanwhileCount) {
  NavMeshAgent* a = Agent({0, 0, -6}, 4);
  EXPECT_FALSE(a->isOnNavMesh());
  // The call returns false as there is no surface yet, but the destination is remembered: the
  // agent walks there after the bake without being told again.
  EXPECT_FALSE(a->SetDestination({0, 0, 6}));
  Frames(3);
  Bake(Field(10, 10));
  EXPECT_TRUE(a->isOnNavMesh());
  Frames(300);
  EXPECT_LT(FlatDistance(a->transform().position(), {0, 0, 6}), 0.1f);
}

TEST_F(Agents, ManyAgentsGrowTheCrowd) {
  NavCrowdSettings s;
  s.maxAgents = 16;
  nav().SetCrowdSettings(s);
  Bake(Field(10, 10));
  std::vector<NavMeshAgent*> agents;
  // Ten agents to a row, 2 m apart: x from -9 to 9 and z from -9 to -3. All 40 must find a place
  // although the crowd was set up for 16.
  for (int i = 0; i < 40; ++i) agents.push_back(Agent({-9.f + (i % 10) * 2, 0, -9.f + (i / 10) * 2}, 3));
  for (NavMeshAgent* a : agents) {
    EXPECT_TRUE(a->isOnNavMesh());
    // Shifting every goal by the same 8 m keeps them 2 m apart, so the agents do not compete for a
    // spot and each can arrive.
    a->SetDestination(a->transform().position() + Vec3{0, 0, 8});
  }
  Frames(400);
  for (NavMeshAgent* a : agents) EXPECT_LT(FlatDistance(a->transform().position(), a->destination()), 0.5f);
}

TEST_F(Agents, ClonesCopyTheSettingsAndJoinTheCrowdOnTheirOwn) {
  Bake(Field(10, 10));
  NavMeshAgent* original = Agent({-5, 0, 0}, 2.5f);
  original->stoppingDistance = 1.5f;
  original->SetRadius(0.3f);
  original->SetDestination({5, 0, 0});
  GameObject* clone = Instantiate(original->gameObject());
  clone->transform().SetPosition({0, 0, -5});
  auto* copy = clone->GetComponent<NavMeshAgent>();
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->speed(), 2.5f);
  EXPECT_FLOAT_EQ(copy->stoppingDistance, 1.5f);
  EXPECT_FLOAT_EQ(copy->radius(), 0.3f);
  EXPECT_TRUE(copy->isOnNavMesh());
  EXPECT_FALSE(copy->hasPath()) << "the path belongs to the original";
  // The clone must hold its place for half a second, as it has no destination, while the original
  // walks up to 1.25 m.
  Frames(30);
  EXPECT_LT(FlatDistance(copy->transform().position(), {0, 0, -5}), 0.01f);
  EXPECT_GT(original->transform().position().x, -5 + 0.5f);
}

}  // namespace
}  // namespace zen::test
