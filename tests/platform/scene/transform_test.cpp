/*
 * Checks the rotation, matrix and angle conventions first, then the transform hierarchy built on
 * them. A transform's world pose comes from its local pose and its ancestors, so most hierarchy
 * tests change one level and read the result at another. The fixture supplies a fresh world with a
 * parent and one child. Poses are compared component by component within a tolerance, while change
 * versions are compared only for equality.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/world.h"

namespace zen {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerRoundTripAndAxisConventions) {
  // Left-handed, y up: yaw 90 turns forward (+z) to +x; pitch 90 turns forward to down.
  ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
  ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward(), Vec3::Down());
  ExpectNear(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3::Up());
  struct Case {
    // Angles come back in the range 0 to 360, so 350 must return as 350 and not as -10. The
    // pitches stay clear of 90, where yaw and roll can no longer be told apart.
    Vec3 e;
  } cases[] = {{{10, 20, 30}}, {{350, 45, 0}}, {{0, 270, 15}}, {{80, 190, 300}}};
  for (auto& c : cases) ExpectNear(Quat::Euler(c.e).EulerAngles(), c.e, 1e-2f);
}

TEST(Math, LookRotationAndMatrixInverse) {
  // The direction is not of unit length, so LookRotation has to normalize it. Being horizontal, it
  // leaves up unchanged.
  Quat q = Quat::LookRotation({1, 0, 1});
  ExpectNear(q * Vec3::Forward(), Vec3(1, 0, 1).Normalized());
  ExpectNear(q * Vec3::Up(), Vec3::Up());
  Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 2, 2});
  // Translation, rotation and scale are all present, so an inverse that undoes them in the wrong
  // order does not give the identity.
  Mat4 id = m * m.Inverse();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(id.m[c][r], c == r ? 1.f : 0.f, 1e-5f);
}

TEST(Math, AngleHelpers) {
  // The shorter way round is taken: from 350 to 10 is +20, not -340.
  EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
  // The result is not wrapped: 350 plus half of 20 gives 360, not 0.
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
  EXPECT_NEAR(Angle(Quat::Identity(), Quat::Euler(0, 90, 0)), 90, 1e-3);
}

class TransformTest : public ::testing::Test {
 protected:
  // Members are initialized in declaration order: the world must exist before objects are created,
  // and the parent before the child that names it.
  World world;
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", &parent->transform());
};

TEST_F(TransformTest, ChildWorldPoseFollowsParent) {
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(Quat::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  // The local point (0,0,1) is scaled to (0,0,2), turned by yaw 90 to (2,0,0) and moved by
  // (10,0,0), which gives (12,0,0).
  child->transform().SetLocalPosition({0, 0, 1});
  ExpectNear(child->transform().position(), {12, 0, 0});
  ExpectNear(child->transform().forward(), Vec3::Right());
  ExpectNear(child->transform().lossyScale(), {2, 2, 2});
  // The cache notices a later change of the parent.
  parent->transform().SetPosition({0, 5, 0});
  ExpectNear(child->transform().position(), {2, 5, 0});
}

TEST_F(TransformTest, SettingWorldPoseOfAChildSolvesTheLocalPose) {
  parent->transform().SetPositionAndRotation({1, 2, 3}, Quat::Euler(0, 45, 0));
  child->transform().SetPosition({5, 5, 5});
  // Turning the child must leave the world position set just before intact. A world yaw of 90
  // under a parent yaw of 45 leaves a local yaw of 45.
  child->transform().SetRotation(Quat::Euler(0, 90, 0));
  ExpectNear(child->transform().position(), {5, 5, 5});
  EXPECT_NEAR(child->transform().localEulerAngles().y, 45, 1e-3);
  ExpectNear(parent->transform().InverseTransformPoint(child->transform().position()),
             child->transform().localPosition());
}

TEST_F(TransformTest, InversePoseFollowsEveryChangeAboveIt) {
  // The inverse is kept between asks: each change to the object or an ancestor must reach it.
  GameObject* grandchild = GameObject::Create("grandchild", &child->transform());
  GameObject* other = GameObject::Create("other");
  other->transform().SetPosition({0, 0, -7});
  const Transform& t = grandchild->transform();
  const Vec3 p{3, -1, 2};
  // Asks for the inverse twice, through a round trip of p and by mapping the object's own position
  // to the origin. Each call also leaves an inverse cached, so the next change is tested against a
  // filled cache.
  auto expectInverse = [&](const char* after) {
    SCOPED_TRACE(after);
    ExpectNear(t.TransformPoint(t.InverseTransformPoint(p)), p);
    ExpectNear(t.InverseTransformPoint(t.position()), {0, 0, 0});
  };
  child->transform().SetLocalPosition({1, 0, 0});
  expectInverse("first ask");
  const Vec3 before = t.InverseTransformPoint(p);
  parent->transform().SetPositionAndRotation({4, 0, 0}, Quat::Euler(0, 90, 0));
  expectInverse("an ancestor moved");
  // Guards against a move that changes nothing. The first answer is (2,-1,2) and the new one
  // (-3,-1,-1), almost 6 apart.
  EXPECT_GT((t.InverseTransformPoint(p) - before).Length(), 1);
  parent->transform().SetLocalScale({2, 2, 2});
  expectInverse("an ancestor scaled");
  grandchild->transform().SetLocalRotation(Quat::Euler(30, 0, 0));
  expectInverse("the object turned");
  // The new parent is inserted two levels above the grandchild, so the change has to pass through
  // the child.
  child->transform().SetParent(&other->transform(), true);
  expectInverse("reparented");
}

TEST_F(TransformTest, ReparentingKeepsOrResetsTheWorldPose) {
  GameObject* other = GameObject::Create("other");
  other->transform().SetPosition({0, 0, 10});
  other->transform().SetRotation(Quat::Euler(0, 180, 0));
  parent->transform().SetPosition({3, 0, 0});
  child->transform().SetLocalPosition({1, 0, 0});

  // The child stands at (3,0,0) + (1,0,0) = (4,0,0). Seen from other that is an offset of
  // (4,0,-10), which the 180 degree yaw turns into the local (-4,0,10).
  child->transform().SetParent(&other->transform(), true);
  ExpectNear(child->transform().position(), {4, 0, 0});

  ExpectNear(child->transform().localPosition(), {-4, 0, 10}, 1e-3f);

  // Not keeping the world pose: the local pose carries over to the new parent.
  child->transform().SetParent(&parent->transform(), false);
  ExpectNear(child->transform().localPosition(), {-4, 0, 10}, 1e-3f);
  // The parent has no rotation or scale, so the result is (3,0,0) + (-4,0,10) = (-1,0,10).
  ExpectNear(child->transform().position(), {-1, 0, 10}, 1e-3f);
}

TEST_F(TransformTest, ParentingUnderOwnDescendantIsRefused) {
  Log::SetEcho(false);
  // Accepting this would close a loop in the hierarchy. The refusal must leave both existing
  // parent links as they were.
  parent->transform().SetParent(&child->transform());
  Log::SetEcho(true);
  EXPECT_EQ(parent->transform().parent(), nullptr);
  EXPECT_EQ(child->transform().parent(), &parent->transform());
}

TEST_F(TransformTest, LookAtAndDirectionVectors) {
  parent->transform().SetPosition({0, 0, 0});
  parent->transform().LookAt(Vec3{0, 0, -5});
  ExpectNear(parent->transform().forward(), Vec3::Back());
  // Looking along -z is a half turn about y, so right flips to left while up stays.
  ExpectNear(parent->transform().right(), Vec3::Left());
  ExpectNear(parent->transform().up(), Vec3::Up());
}

TEST_F(TransformTest, FindByNameAndPath) {
  GameObject* hand = GameObject::Create("Hand", &child->transform());
  EXPECT_EQ(parent->transform().Find("child/Hand"), &hand->transform());
  EXPECT_EQ(parent->transform().Find("Hand"), nullptr) << "Find looks at direct children per segment";
  EXPECT_EQ(parent->transform().FindDeep("Hand"), &hand->transform());
  // A path that matches only in part yields null, not the last object reached.
  EXPECT_EQ(parent->transform().Find("child/Nope"), nullptr);
}

TEST_F(TransformTest, ChangeVersionMovesWhenAnAncestorMoves) {
  uint32_t v = child->transform().changeVersion();
  parent->transform().SetPosition({1, 0, 0});
  EXPECT_NE(child->transform().changeVersion(), v);
}

TEST_F(TransformTest, EveryObserverSeesEachChangeSinceItLastLooked) {
  // Observers read versions, never poses, at their own times; moves come from any level.
  Transform& top = parent->transform();
  Transform& mid = child->transform();
  Transform& leaf = GameObject::Create("leaf", &mid)->transform();
  Transform& other = GameObject::Create("other")->transform();
  uint32_t seenLeaf = leaf.changeVersion(), seenMid = mid.changeVersion();
  // Compares the version with the one last seen and then stores it, so a second call without a
  // change in between returns false.
  auto leafMoved = [&] {
    const uint32_t v = leaf.changeVersion();
    const bool moved = v != seenLeaf;
    seenLeaf = v;
    return moved;
  };
  top.SetPosition({1, 0, 0});
  top.SetPosition({2, 0, 0});
  mid.SetLocalPosition({0, 1, 0});
  // Three moves on two levels count as one change for an observer that looks once.
  EXPECT_TRUE(leafMoved());
  EXPECT_FALSE(leafMoved());
  top.SetPosition({3, 0, 0});  // only the leaf was read since: the walk must still reach it
  EXPECT_TRUE(leafMoved());
  // mid has not been read since the start, so it must still report the moves, although leaf was
  // read in the meantime.
  EXPECT_NE(mid.changeVersion(), seenMid);
  seenMid = mid.changeVersion();
  // Reparenting counts as a change even though the world pose is kept.
  leaf.SetParent(&other, true);
  EXPECT_TRUE(leafMoved());
  top.SetPosition({4, 0, 0});
  EXPECT_FALSE(leafMoved()) << "no longer below";
  EXPECT_NE(mid.changeVersion(), seenMid);
  other.SetLocalRotation(Quat::Euler(0, 90, 0));
  EXPECT_TRUE(leafMoved());
  // The leaf was at (3,1,0) when it changed parents, at distance sqrt(10). Turning other about the
  // origin keeps that distance; had the leaf still followed top to x = 4, it would be sqrt(17).
  EXPECT_NEAR(leaf.position().Length(), std::sqrt(10.f), 1e-4f) << "the pose follows its new parent";
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
  GameObject* hidden = GameObject::Create("hidden");
  hidden->SetActive(false);
  child->transform().SetParent(&hidden->transform());
  EXPECT_FALSE(child->activeInHierarchy());
  // A null parent makes the child a root. It becomes active again without SetActive, so its own
  // flag was never cleared by the inactive parent.
  child->transform().SetParent(nullptr);
  EXPECT_TRUE(child->activeInHierarchy());
}

}  // namespace
}  // namespace zen
