#include "battle/ranged_animations.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "battle/soldier_animations.h"
#include "platform/anim/animation_clip.h"
#include "platform/puppet/humanoid_rig.h"

using zen::AnimationClip;
using zen::HumanoidRig;
using zen::Interpolation;
using zen::Quat;
using zen::Vec3;

namespace {

constexpr float kHipsHeight = 0.95f;

/// Bone rotations (degrees, Euler) of the upper body and the legs' stance; hips at rest height.
struct Pose {
  Vec3 rot[HumanoidRig::Count] = {};
  float hipsDrop = 0;
};

void Key(AnimationClip& c, float t, const Pose& p, float scale) {
  c.Position(SoldierAnimations::BonePath(HumanoidRig::Hips), t, Vec3{0, kHipsHeight + p.hipsDrop, 0} * scale,
             Interpolation::Smooth);
  for (int b = 0; b < HumanoidRig::Count; ++b)
    c.Rotation(SoldierAnimations::BonePath(HumanoidRig::Bone(b)), t, Quat::Euler(p.rot[b]),
               Interpolation::Smooth);
}

/// Feet apart, the left one forward, knees soft: a shooter's stance.
Pose Stance() {
  Pose p;
  p.hipsDrop = -0.03f;
  p.rot[HumanoidRig::LeftThigh] = {-14, 0, -6};
  p.rot[HumanoidRig::LeftCalf] = {12, 0, 0};
  p.rot[HumanoidRig::LeftFoot] = {2, 0, 6};
  p.rot[HumanoidRig::RightThigh] = {10, 0, 6};
  p.rot[HumanoidRig::RightCalf] = {8, 0, 0};
  p.rot[HumanoidRig::RightFoot] = {-18, 0, -6};
  return p;
}

// Arms: Euler angles of the upper arm and the forearm. An upper arm at (-90, 0, 0) points forward;
// a raise about z lifts it sideways.
Pose BowAim(float draw) {
  Pose p = Stance();
  p.rot[HumanoidRig::Spine] = {0, -8, 0};
  p.rot[HumanoidRig::Head] = {0, 8, 0};
  p.rot[HumanoidRig::LeftUpperArm] = {-88, 4, 0};  // the bow arm straight out forward
  p.rot[HumanoidRig::LeftForearm] = {0, 0, 0};
  // The drawing arm: from the string at the bow back to the cheek.
  p.rot[HumanoidRig::RightUpperArm] = {-88 + 8 * draw, 0, -10 + 78 * draw};
  p.rot[HumanoidRig::RightForearm] = {-(40 + 110 * draw), 0, 0};
  return p;
}

Pose ThrowPose(float wind, bool twoHands) {
  // wind 1: the throwing arm far back over the shoulder; 0: forward, released.
  Pose p = Stance();
  p.rot[HumanoidRig::Spine] = {4 - 12 * wind, 18 * wind - 10 * (1 - wind), 0};
  p.rot[HumanoidRig::RightUpperArm] = {-150 * wind - 70 * (1 - wind) + 20 * wind, 0, 20 * wind};
  p.rot[HumanoidRig::RightForearm] = {-(70 * wind + 10), 0, 0};
  if (twoHands) {
    p.rot[HumanoidRig::LeftUpperArm] = p.rot[HumanoidRig::RightUpperArm];
    p.rot[HumanoidRig::LeftUpperArm].z = -p.rot[HumanoidRig::LeftUpperArm].z;
    p.rot[HumanoidRig::LeftForearm] = p.rot[HumanoidRig::RightForearm];
  } else {
    p.rot[HumanoidRig::LeftUpperArm] = {-40 + 10 * wind, 0, -12};
    p.rot[HumanoidRig::LeftForearm] = {-30, 0, 0};
  }
  return p;
}

Pose TwoHands(float left, float right) {
  Pose p = Stance();
  const auto arm = [&](bool l, float wind) {
    p.rot[l ? HumanoidRig::LeftUpperArm : HumanoidRig::RightUpperArm] = {-60 - 100 * wind, 0,
                                                                         (l ? -1.f : 1.f) * (12 + 10 * wind)};
    p.rot[l ? HumanoidRig::LeftForearm : HumanoidRig::RightForearm] = {-(20 + 70 * wind), 0, 0};
  };
  arm(true, left);
  arm(false, right);
  p.rot[HumanoidRig::Spine] = {2, 12 * (left - right), 0};
  return p;
}

std::shared_ptr<AnimationClip> Clip(const char* name, bool loop, float scale,
                                    const std::vector<std::pair<float, Pose>>& keys) {
  auto clip = std::make_shared<AnimationClip>(name, loop);
  for (auto& [t, p] : keys) Key(*clip, t, p, scale);
  clip->SetLength(keys.back().first);
  return clip;
}

}  // namespace

std::shared_ptr<const zen::AnimatorController> RangedAnimations::Controller(float scale, Style style) {
  static std::map<std::pair<int, int>, std::shared_ptr<const zen::AnimatorController>> shared;
  auto& slot = shared[{int(std::lround(scale * 100)), int(style)}];
  if (slot) return slot;
  using R = RangedAnimations;
  std::shared_ptr<AnimationClip> aim, shot;
  switch (style) {
    case Style::Bow:
      aim = Clip("BowAim", true, scale, {{0, BowAim(0)}, {1, BowAim(0.05f)}, {2, BowAim(0)}});
      shot = Clip("BowShot", false, scale,
                  {{0, BowAim(0)},
                   {R::BOW_DRAW_TIME, BowAim(0.05f)},
                   {R::BOW_SHOOT_TIME - 0.05f, BowAim(1)},
                   {R::BOW_SHOOT_TIME, BowAim(1)},
                   {R::BOW_SHOOT_TIME + 0.1f, BowAim(0.5f)},
                   {R::BOW_LENGTH, BowAim(0)}});
      shot->AddEvent(R::BOW_DRAW_TIME, "SetMiddleLineToHand");
      shot->AddEvent(R::BOW_SHOOT_TIME, "ShootBow");
      shot->AddEvent(R::BOW_REST_TIME, "SetMiddleLineToArrow");
      shot->AddEvent(R::BOW_RELOAD_TIME, "ReloadBow");
      shot->AddEvent(R::BOW_LENGTH - 0.05f, "SetMiddleLineToHand");
      break;
    case Style::Spear:
    case Style::Stone:
    case Style::Sorcerer: {
      const char* release = style == Style::Spear   ? "ThrowTheSpear"
                            : style == Style::Stone ? "ShootStone"
                                                    : "ThrowPoison";
      aim = Clip("ThrowAim", true, scale,
                 {{0, ThrowPose(0.35f, false)}, {1, ThrowPose(0.4f, false)}, {2, ThrowPose(0.35f, false)}});
      shot = Clip("Throw", false, scale,
                  {{0, ThrowPose(0.35f, false)},
                   {R::THROW_RELEASE_TIME - 0.15f, ThrowPose(1, false)},
                   {R::THROW_RELEASE_TIME, ThrowPose(0.1f, false)},
                   {R::THROW_RELEASE_TIME + 0.15f, ThrowPose(0, false)},
                   {R::THROW_LENGTH, ThrowPose(0.35f, false)}});
      shot->AddEvent(R::THROW_RELEASE_TIME, release);
      if (style == Style::Spear) shot->AddEvent(R::THROW_RELOAD_TIME, "ReloadTheSpear");
      if (style == Style::Stone) shot->AddEvent(R::THROW_RELOAD_TIME, "ReloadStone");
      break;
    }
    case Style::Poison:
      aim = Clip("PoisonAim", true, scale,
                 {{0, TwoHands(0.3f, 0.3f)}, {1, TwoHands(0.35f, 0.35f)}, {2, TwoHands(0.3f, 0.3f)}});
      shot = Clip("PoisonThrow", false, scale,
                  {{0, TwoHands(0.3f, 0.3f)},
                   {R::POISON_LEFT_TIME - 0.15f, TwoHands(1, 0.4f)},
                   {R::POISON_LEFT_TIME, TwoHands(0, 0.6f)},
                   {R::POISON_RIGHT_TIME - 0.15f, TwoHands(0.1f, 1)},
                   {R::POISON_RIGHT_TIME, TwoHands(0.2f, 0)},
                   {R::POISON_LENGTH, TwoHands(0.3f, 0.3f)}});
      shot->AddEvent(R::POISON_LEFT_TIME, "LeftPoisionShoot");
      shot->AddEvent(R::POISON_RIGHT_TIME, "RightPoisionShoot");
      shot->AddEvent(R::POISON_RELOAD_TIME, "ReloadPoison");
      break;
  }
  auto c = SoldierAnimations::CreateController(scale);
  c->AddState(AIM_STATE, aim).AddState(SHOT_STATE, shot);
  const char* idle = SoldierAnimations::IDLE_STATE;
  c->AddTransition(idle, AIM_STATE).If(SoldierAnimations::ARCHER).Duration(0.2f);
  c->AddTransition(AIM_STATE, idle).IfNot(SoldierAnimations::ARCHER).Duration(0.2f);
  for (const char* from : {idle, AIM_STATE, SoldierAnimations::WALK_STATE, SoldierAnimations::RUN_STATE})
    c->AddTransition(from, SHOT_STATE).If(SoldierAnimations::ATTACK).Duration(0.08f);
  c->AddTransition(SHOT_STATE, AIM_STATE).If(SoldierAnimations::ARCHER).ExitTime(1).Duration(0.1f);
  c->AddTransition(SHOT_STATE, idle).IfNot(SoldierAnimations::ARCHER).ExitTime(1).Duration(0.1f);
  slot = c;
  return slot;
}
