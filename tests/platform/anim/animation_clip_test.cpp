/*
 * Checks curve evaluation, clip length and time wrapping, event order and the property registry,
 * without running an animator. Keys and events go in through the adders, which can be chained, and
 * results are read straight from the curve or clip. The registry test alone creates a World and a
 * GameObject, since property setters act on an object.
 */
#include "platform/anim/animation_clip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/anim_property.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace zen::test {
namespace {

struct CurveCase {
  Interpolation interpolation;
  float time;
  float expected;
};

class CurveInterpolation : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveInterpolation, ValueBetweenAndBeyondKeys) {
  Curve<float> c;
  c.interpolation = GetParam().interpolation;
  c.Add(1, 10);
  c.Add(3, 30);
  c.Add(2, 20);  // inserted out of order
  EXPECT_NEAR(c.Evaluate(GetParam().time), GetParam().expected, 1e-5f);
}

// A quarter of the way from key 1 to key 2, smoothstep gives 3 * 0.0625 - 2 * 0.015625 = 0.15625,
// hence 11.5625. Constant holds the left key's value up to 1.99 and takes the new one exactly at
// 2.
INSTANTIATE_TEST_SUITE_P(Cases, CurveInterpolation,
                         ::testing::Values(CurveCase{Interpolation::Linear, 0, 10},  // before the first key
                                           CurveCase{Interpolation::Linear, 1.5f, 15},
                                           CurveCase{Interpolation::Linear, 2.75f, 27.5f},
                                           CurveCase{Interpolation::Linear, 9, 30},  // after the last key
                                           CurveCase{Interpolation::Smooth, 1.25f, 10 + 10 * 0.15625f},
                                           CurveCase{Interpolation::Smooth, 1.5f, 15},
                                           CurveCase{Interpolation::Constant, 1.99f, 10},
                                           CurveCase{Interpolation::Constant, 2, 20}));

TEST(AnimationClip, RotationTracksTurnTheShortWayAtConstantSpeed) {
  AnimationClip clip;
  clip.Rotation("Arm", 0, Quat::AngleAxis(10, Vec3::Up()))
      .Rotation("Arm", 1, Quat::AngleAxis(350, Vec3::Up()));
  Quat mid = clip.boneTracks()[0].rotation.Evaluate(0.5f);
  // 10 -> 350 degrees is 20 degrees the short way; halfway is 0, not 180.
  EXPECT_NEAR(Angle(mid, Quat::Identity()), 0, 0.01f);
  // A quarter of the 20 degree turn is 5, so the angle has gone from 10 down to 5. Easing would
  // miss this even if the midpoint fitted.
  Quat quarter = clip.boneTracks()[0].rotation.Evaluate(0.25f);
  EXPECT_NEAR(Angle(quarter, Quat::AngleAxis(5, Vec3::Up())), 0, 0.01f);
}

TEST(AnimationClip, LengthComesFromKeysAndEventsUnlessSet) {
  AnimationClip clip;
  // The latest time of all, here the event at 1.2 rather than the key at 0.8, gives the length
  // until one is set.
  clip.Position("Hips", 0.5f, {}).Float("", "GameObject.active", 0.8f, 1).AddEvent(1.2f, "Hit");
  EXPECT_FLOAT_EQ(clip.length(), 1.2f);
  clip.SetLength(2);
  EXPECT_FLOAT_EQ(clip.length(), 2);
}

TEST(AnimationClip, WrapTimeLoopsOrHoldsTheEnd) {
  AnimationClip looped("walk", true), once("swing", false);
  looped.SetLength(1);
  once.SetLength(1);
  EXPECT_NEAR(looped.WrapTime(2.25), 0.25f, 1e-6f);
  EXPECT_FLOAT_EQ(once.WrapTime(2.25), 1);
  EXPECT_FLOAT_EQ(once.WrapTime(0.4), 0.4f);
}

TEST(AnimationClip, EventsAreKeptInTimeOrderAndStableForEqualTimes) {
  AnimationClip clip;
  clip.AddEvent(0.5f, "B").AddEvent(0.2f, "A").AddEvent(0.5f, "C").AddEvent(0.3f, "Count", 3);
  std::string order;
  for (auto& e : clip.events()) order += e.functionName + " ";
  EXPECT_EQ(order, "A Count B C ");
  EXPECT_EQ(clip.events()[1].paramKind, AnimationEventParam::Int);
  EXPECT_EQ(clip.events()[1].intParameter, 3);
}

TEST(AnimProperty, RegistryFindsReplacesAndIgnoresUnknownIds) {
  EXPECT_GE(AnimProperty::Find("GameObject.active"), 0);
  EXPECT_EQ(AnimProperty::Find("NoSuch.property"), -1);
  // Static storage lets the lambdas write it without a capture.
  static float seen = 0;
  int id = AnimProperty::Register("Test.first", [](GameObject&, float v) { seen = v; });
  // The second setter negates its value, so the sign of seen tells which one ran.
  int again = AnimProperty::Register("Test.first", [](GameObject&, float v) { seen = -v; });
  EXPECT_EQ(id, again);
  EXPECT_EQ(AnimProperty::Find("Test.first"), id);
  World w;
  GameObject* go = GameObject::Create("x");
  AnimProperty::Set(id, *go, 2);
  EXPECT_FLOAT_EQ(seen, -2);  // the later setter replaced the first
  AnimProperty::Set(999, *go, 5);
  EXPECT_FLOAT_EQ(seen, -2);
}

}  // namespace
}  // namespace zen::test
