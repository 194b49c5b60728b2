#include "battle/soldier_animations.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

using zen::AnimationClip;
using zen::AnimatorController;
using zen::HumanoidRig;
using zen::Interpolation;
using zen::Quat;
using zen::Vec3;

namespace {

constexpr float kTau = 6.28318531f;
constexpr float kHipsHeight = 0.95f;  // hips above the feet on a 1.8 m rig

/// One sampled pose: bone rotations in degrees (Euler, relative to the rest pose, which is the
/// identity for every rig bone) and the hips' offset from their rest height, for a 1.8 m body.
struct Pose {
  Vec3 hips{0, 0, 0};
  Vec3 rot[HumanoidRig::Count] = {};
};

using PoseFn = std::function<Pose(float phase)>;

// The animated bones: all muscle bones of the rig.
constexpr HumanoidRig::Bone kBones[] = {
    HumanoidRig::Hips,         HumanoidRig::Spine,       HumanoidRig::Head,
    HumanoidRig::LeftUpperArm, HumanoidRig::LeftForearm, HumanoidRig::RightUpperArm,
    HumanoidRig::RightForearm, HumanoidRig::LeftThigh,   HumanoidRig::LeftCalf,
    HumanoidRig::LeftFoot,     HumanoidRig::RightThigh,  HumanoidRig::RightCalf,
    HumanoidRig::RightFoot,
};

void Key(AnimationClip& c, float t, const Pose& p, float scale, Interpolation i) {
  c.Position(SoldierAnimations::BonePath(HumanoidRig::Hips), t, (Vec3{0, kHipsHeight, 0} + p.hips) * scale,
             i);
  for (HumanoidRig::Bone b : kBones) c.Rotation(SoldierAnimations::BonePath(b), t, Quat::Euler(p.rot[b]), i);
}

/// A looping clip sampled from a pose function of the cycle's phase (0..1).
std::shared_ptr<AnimationClip> Cycle(const char* name, float period, int samples, float scale,
                                     const PoseFn& f) {
  auto clip = std::make_shared<AnimationClip>(name, true);
  for (int i = 0; i <= samples; ++i) {
    const float phase = float(i % samples) / float(samples);
    Key(*clip, period * float(i) / float(samples), f(phase), scale, Interpolation::Linear);
  }
  clip->SetLength(period);
  return clip;
}

/// A looping clip from hand-set key poses (times in seconds; the last closes the loop).
std::shared_ptr<AnimationClip> Keyed(const char* name, float scale,
                                     const std::vector<std::pair<float, Pose>>& keys) {
  auto clip = std::make_shared<AnimationClip>(name, true);
  for (auto& [t, p] : keys) Key(*clip, t, p, scale, Interpolation::Smooth);
  clip->SetLength(keys.back().first);
  return clip;
}

// Legs: a thigh swing (negative = forward), a knee bend (positive = foot back) and an ankle that
// keeps the sole roughly level.
void Leg(Pose& p, bool left, float thigh, float calf, float footLevel = 1, float spread = 3) {
  const HumanoidRig::Bone t = left ? HumanoidRig::LeftThigh : HumanoidRig::RightThigh;
  const HumanoidRig::Bone c = left ? HumanoidRig::LeftCalf : HumanoidRig::RightCalf;
  const HumanoidRig::Bone f = left ? HumanoidRig::LeftFoot : HumanoidRig::RightFoot;
  const float side = left ? -1.f : 1.f;
  p.rot[t] = {thigh, 0, side * spread};
  p.rot[c] = {calf, 0, 0};
  p.rot[f] = {-(thigh + calf) * footLevel, 0, -side * spread};
}

// Arms: a swing about x (negative = forward and up), a sideways raise (degrees away from the body)
// and an elbow bend (positive = forearm forward).
void Arm(Pose& p, bool left, float swing, float raise, float elbow) {
  const float side = left ? -1.f : 1.f;
  p.rot[left ? HumanoidRig::LeftUpperArm : HumanoidRig::RightUpperArm] = {swing, 0, side * raise};
  p.rot[left ? HumanoidRig::LeftForearm : HumanoidRig::RightForearm] = {-elbow, 0, 0};
}

float Sq(float v) { return v * v; }

Pose IdlePose(float ph) {
  const float b = std::sin(kTau * ph);
  Pose p;
  p.hips = {0, -0.006f + 0.005f * b, 0};
  p.rot[HumanoidRig::Spine] = {3 - 1.5f * b, 0, 0};
  p.rot[HumanoidRig::Head] = {-3 + 1.5f * b, 4 * std::sin(kTau * ph + 1.f), 0};
  Leg(p, true, 0, 2, 1, 4);
  Leg(p, false, 0, 2, 1, 4);
  Arm(p, true, 4, 8 + 2.5f * b, 14 + 3 * b);
  Arm(p, false, 4, 8 + 2.5f * b, 14 + 3 * b);
  return p;
}

Pose WalkPose(float ph) {
  const float s = std::sin(kTau * ph), c = std::cos(kTau * ph);
  Pose p;
  p.hips = {0, 0.02f * std::cos(2 * kTau * ph) - 0.015f, 0};
  p.rot[HumanoidRig::Hips] = {0, 5 * s, 0};
  p.rot[HumanoidRig::Spine] = {5, -9 * s, 0};
  p.rot[HumanoidRig::Head] = {-4, 4 * s, 0};
  // The left leg is forward at phase 0.25 and swings forward (knee bent most) around phase 0.
  Leg(p, true, -26 * s, 8 + 38 * Sq(0.5f + 0.5f * c), 0.7f);
  Leg(p, false, 26 * s, 8 + 38 * Sq(0.5f - 0.5f * c), 0.7f);
  // Arms swing against the legs.
  Arm(p, true, 22 * s, 7, 16 - 8 * s);
  Arm(p, false, -22 * s, 7, 16 + 8 * s);
  return p;
}

Pose RunPose(float ph) {
  const float s = std::sin(kTau * ph);
  const float kickL = std::cos(kTau * (ph + 0.06f)), kickR = -kickL;
  Pose p;
  p.hips = {0, -0.06f + 0.05f * Sq(std::cos(kTau * ph)), 0};
  p.rot[HumanoidRig::Hips] = {6, 7 * s, 0};
  p.rot[HumanoidRig::Spine] = {13, -11 * s, 0};
  p.rot[HumanoidRig::Head] = {-12, 5 * s, 0};
  Leg(p, true, -44 * s - 8, 22 + 78 * Sq(0.5f + 0.5f * kickL), 0.45f, 2);
  Leg(p, false, 44 * s - 8, 22 + 78 * Sq(0.5f + 0.5f * kickR), 0.45f, 2);
  Arm(p, true, 52 * s - 6, 10, 82 - 16 * s);
  Arm(p, false, -52 * s - 6, 10, 82 + 16 * s);
  return p;
}

Pose Stance(float hipsDrop, float thigh, float calf, float foot, float spine, float armRaise, float elbow,
            float head) {
  Pose p;
  p.hips = {0, hipsDrop, 0};
  p.rot[HumanoidRig::Spine] = {spine, 0, 0};
  p.rot[HumanoidRig::Head] = {head, 0, 0};
  for (bool left : {true, false}) {
    Leg(p, left, thigh, calf, 0, 4);
    p.rot[left ? HumanoidRig::LeftFoot : HumanoidRig::RightFoot].x = foot;
    Arm(p, left, -8, armRaise, elbow);
  }
  return p;
}

std::shared_ptr<AnimationClip> JumpArmsUp(float k) {
  // Crouch, spring up with the arms thrown high, land and absorb.
  const Pose stand = Stance(0, -5, 9, -4, 0, 150, 10, -6);
  return Keyed("Victory1", k,
               {{0.f, stand},
                {0.2f, Stance(-0.2f, -45, 80, -35, 22, 122, 45, 4)},
                {0.42f, Stance(0.4f, -18, 38, 22, -6, 168, 4, -16)},
                {0.62f, Stance(0.0f, -10, 20, -10, 2, 158, 10, -8)},
                {0.74f, Stance(-0.16f, -40, 70, -30, 16, 132, 35, 0)},
                {1.0f, stand}});
}

Pose Pump(float dip, float upperSwing, float elbow, float spine) {
  Pose p;
  p.hips = {0, -0.05f * dip, 0};
  p.rot[HumanoidRig::Spine] = {spine, 6, 0};
  p.rot[HumanoidRig::Head] = {-12 + 4 * dip, -6, 3};
  Leg(p, true, -14 * dip, 26 * dip, 1, 6);
  Leg(p, false, -14 * dip, 26 * dip, 1, 6);
  Arm(p, false, upperSwing, 18, elbow);  // the pumping fist, raised forward and up
  Arm(p, true, 8, 14, 30);
  return p;
}

std::shared_ptr<AnimationClip> FistPump(float k) {
  const Pose high = Pump(0, -165, 20, -7), low = Pump(1, -128, 118, -1);
  return Keyed("Victory2", k, {{0.f, high}, {0.22f, low}, {0.5f, high}, {0.72f, low}, {1.0f, high}});
}

Pose DancePose(float ph) {
  const float sway = std::sin(kTau * ph);
  const float dip = 0.5f + 0.5f * std::cos(2 * kTau * ph);
  Pose p;
  p.hips = {0.06f * sway, -0.05f * dip, 0};
  p.rot[HumanoidRig::Hips] = {0, 14 * std::sin(2 * kTau * ph), -6 * sway};
  p.rot[HumanoidRig::Spine] = {4, 0, 9 * sway};
  p.rot[HumanoidRig::Head] = {-4, 0, 10 * sway};
  Leg(p, true, -22 * dip, 44 * dip, 1, 5 + 4 * sway);
  Leg(p, false, -22 * dip, 44 * dip, 1, 5 - 4 * sway);
  // Disco: one arm up high while the other swings low, changing sides with the sway.
  Arm(p, true, -10, 95 + 60 * sway, 35 - 15 * sway);
  Arm(p, false, -10, 95 - 60 * sway, 35 + 15 * sway);
  return p;
}

// Getting up: from a low squat with the feet under the body the knees straighten and the trunk
// comes upright into the idle stance. The ankles stay on one spot and the soles level all the way
// (the hips are placed from the leg angles), so the body rises over planted feet; held at full pin
// towards the standing pose alone it swung up about its heels as a plank, knees straight.
// The arms are left to the unit's own animation (a bow drawn or a throw goes on as it rises).
struct Rise {
  float pelvis, thigh, calf, heel, spine, head, spread;
};
// Down low the hips are 0.37 m below standing and 0.18 m behind the ankles, the shins lean 32
// degrees over the feet (inside the ankle's 30 degree limit with the heel 4 degrees up) and the
// trunk leans forward over them.
constexpr Rise kSquat{10, -80, 102, 4, 28, -22, 6};
constexpr Rise kStand{0, 0, 2, 0, 3, -3, 4};  // the idle's first pose

/// The ankle relative to the hips for the leg angles of `r` (metres on a 1.8 m body; the sideways
/// spread is left out: it moves the ankle the same way at every height).
Vec3 AnkleFromHips(const Rise& r) {
  const float d = kTau / 360, a = (r.pelvis + r.thigh) * d, b = a + r.calf * d, p = r.pelvis * d;
  return Vec3{0, -0.05f * std::cos(p), -0.05f * std::sin(p)} +
         Vec3{0, -0.45f * std::cos(a), -0.45f * std::sin(a)} +
         Vec3{0, -0.42f * std::cos(b), -0.42f * std::sin(b)};
}

/// `up` 0: the squat; 1: the idle stance.
Pose RisePose(float up) {
  auto mix = [up](float a, float b) { return a + (b - a) * up; };
  const Rise r{mix(kSquat.pelvis, kStand.pelvis), mix(kSquat.thigh, kStand.thigh),
               mix(kSquat.calf, kStand.calf),     mix(kSquat.heel, kStand.heel),
               mix(kSquat.spine, kStand.spine),   mix(kSquat.head, kStand.head),
               mix(kSquat.spread, kStand.spread)};
  Pose p = IdlePose(0);
  p.hips += AnkleFromHips(kStand) - AnkleFromHips(r);
  p.rot[HumanoidRig::Hips] = {r.pelvis, 0, 0};
  p.rot[HumanoidRig::Spine] = {r.spine, 0, 0};
  p.rot[HumanoidRig::Head] = {r.head, 0, 0};
  for (bool left : {true, false}) {
    Leg(p, left, r.thigh, r.calf, 1, r.spread);
    p.rot[left ? HumanoidRig::LeftFoot : HumanoidRig::RightFoot].x = -(r.pelvis + r.thigh + r.calf) + r.heel;
  }
  return p;
}

std::shared_ptr<AnimationClip> GetUp(float k) {
  // The lying body gathers into the squat as the rise begins (at full pin its parts get there in
  // about a quarter of a second), so the squat is held only briefly; then the rise eases in and
  // out. Sampled finely enough that the ankles stay within a centimetre or two of their spot.
  auto clip = std::make_shared<AnimationClip>("GetUp", false);
  auto key = [&](float t, const Pose& p) {
    clip->Position(SoldierAnimations::BonePath(HumanoidRig::Hips), t, (Vec3{0, kHipsHeight, 0} + p.hips) * k);
    for (HumanoidRig::Bone b : {HumanoidRig::Hips, HumanoidRig::LeftThigh, HumanoidRig::LeftCalf,
                                HumanoidRig::LeftFoot, HumanoidRig::RightThigh, HumanoidRig::RightCalf,
                                HumanoidRig::RightFoot, HumanoidRig::Spine, HumanoidRig::Head})
      clip->Rotation(SoldierAnimations::BonePath(b), t, Quat::Euler(p.rot[b]));
  };
  constexpr int kSamples = 12;
  const float hold = SoldierAnimations::GET_UP_GATHER, length = SoldierAnimations::GET_UP_LENGTH;
  key(0, RisePose(0));
  for (int i = 0; i <= kSamples; ++i) {
    const float u = float(i) / float(kSamples);
    key(hold + (length - hold) * u, RisePose(u * u * (3 - 2 * u)));
  }
  clip->SetLength(length);
  return clip;
}

struct ClipSet {
  std::shared_ptr<const AnimationClip> idle, walk, run, getUp, victory[3];
  std::shared_ptr<const AnimatorController> controller;
};

ClipSet& Clips(float scale) {
  static std::map<int, ClipSet> sets;
  ClipSet& s = sets[int(std::lround(scale * 100))];
  if (!s.idle) {
    s.idle = Cycle("Idle", 2.4f, 16, scale, IdlePose);
    s.walk = Cycle("Walk", 1.0f, 16, scale, WalkPose);
    s.run = Cycle("Run", 0.62f, 16, scale, RunPose);
    s.getUp = GetUp(scale);
    s.victory[0] = JumpArmsUp(scale);
    s.victory[1] = FistPump(scale);
    s.victory[2] = Cycle("Victory3", 1.2f, 16, scale, DancePose);
  }
  return s;
}

}  // namespace

const char* SoldierAnimations::VictoryState(int n) {
  static const char* names[] = {"Victory1", "Victory2", "Victory3"};
  return names[std::clamp(n, 1, 3) - 1];
}

const char* SoldierAnimations::BonePath(HumanoidRig::Bone bone) {
  static const char* paths[HumanoidRig::Count] = {
      "Hips",
      "Hips/LeftThigh",
      "Hips/LeftThigh/LeftCalf",
      "Hips/LeftThigh/LeftCalf/LeftFoot",
      "Hips/RightThigh",
      "Hips/RightThigh/RightCalf",
      "Hips/RightThigh/RightCalf/RightFoot",
      "Hips/Spine",
      "Hips/Spine/Head",
      "Hips/Spine/LeftUpperArm",
      "Hips/Spine/LeftUpperArm/LeftForearm",
      "Hips/Spine/RightUpperArm",
      "Hips/Spine/RightUpperArm/RightForearm",
  };
  return bone >= 0 && bone < HumanoidRig::Count ? paths[bone] : "";
}

std::shared_ptr<const AnimationClip> SoldierAnimations::Idle(float scale) { return Clips(scale).idle; }
std::shared_ptr<const AnimationClip> SoldierAnimations::Walk(float scale) { return Clips(scale).walk; }
std::shared_ptr<const AnimationClip> SoldierAnimations::Run(float scale) { return Clips(scale).run; }
std::shared_ptr<const AnimationClip> SoldierAnimations::GetUp(float scale) { return Clips(scale).getUp; }
std::shared_ptr<const AnimationClip> SoldierAnimations::Victory(int n, float scale) {
  return Clips(scale).victory[std::clamp(n, 1, 3) - 1];
}

std::shared_ptr<AnimatorController> SoldierAnimations::CreateController(float scale) {
  auto c = std::make_shared<AnimatorController>("Soldier");
  c->AddBool(RUNNING)
      .AddInt(RUNNING_INDEX)
      .AddBool(BOXING)
      .AddInt(BOXING_INDEX)
      .AddTrigger(ATTACK)
      .AddBool(ARCHER)
      .AddBool(WALK)
      .AddInt(WALK_INDEX)
      .AddInt(ATTACK_INDEX)
      .AddTrigger(GO_TO_NORMAL)
      .AddInt(VICTORY);
  const ClipSet& s = Clips(scale);
  c->AddState(IDLE_STATE, s.idle).AddState(WALK_STATE, s.walk).AddState(RUN_STATE, s.run);
  for (int n = 1; n <= 3; ++n) c->AddState(VictoryState(n), s.victory[n - 1]);

  // Victory wins from anywhere and holds until it is cleared.
  for (int n = 1; n <= 3; ++n) {
    c->AddAnyStateTransition(VictoryState(n)).Equals(VICTORY, n).CanTransitionToSelf(false).Duration(0.2f);
    c->AddTransition(VictoryState(n), IDLE_STATE).Equals(VICTORY, 0).Duration(0.2f);
  }
  // "Walk" moves the soldier; "WalkIndex" picks the gait (the slow walk, or else the run).
  c->AddTransition(IDLE_STATE, RUN_STATE).If(WALK).NotEqual(WALK_INDEX, WALKING_GAIT).Duration(0.12f);
  c->AddTransition(IDLE_STATE, WALK_STATE).If(WALK).Equals(WALK_INDEX, WALKING_GAIT).Duration(0.15f);
  c->AddTransition(RUN_STATE, WALK_STATE).If(WALK).Equals(WALK_INDEX, WALKING_GAIT).Duration(0.2f);
  c->AddTransition(WALK_STATE, RUN_STATE).If(WALK).NotEqual(WALK_INDEX, WALKING_GAIT).Duration(0.2f);
  c->AddTransition(RUN_STATE, IDLE_STATE).IfNot(WALK).Duration(0.18f);
  c->AddTransition(WALK_STATE, IDLE_STATE).IfNot(WALK).Duration(0.18f);
  return c;
}

std::shared_ptr<const AnimatorController> SoldierAnimations::Controller(float scale) {
  ClipSet& s = Clips(scale);
  if (!s.controller) s.controller = CreateController(scale);
  return s.controller;
}

std::shared_ptr<const AnimatorController> SoldierAnimations::WeaponController() {
  static std::shared_ptr<const AnimatorController> shared = [] {
    auto c = std::make_shared<AnimatorController>("Weapon");
    c->AddInt(ATTACK_INDEX).AddTrigger(ATTACK).AddTrigger(GO_TO_NORMAL).AddTrigger(DEAD);
    // The rest state animates nothing: the holders keep the pose the kind gives them.
    auto rest = std::make_shared<AnimationClip>(WEAPON_NORMAL_STATE, true);
    rest->SetLength(1);
    c->AddState(WEAPON_NORMAL_STATE, rest);
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return shared;
}

std::shared_ptr<const AnimatorController> SoldierAnimations::SwingController(float scale, Vec3 rest,
                                                                             SwingStyle style) {
  static std::map<std::tuple<int, int, int, int, SwingStyle>, std::shared_ptr<const AnimatorController>>
      shared;
  auto mm = [](float v) { return int(std::lround(v * 1000)); };
  auto& slot = shared[{mm(scale), mm(rest.x), mm(rest.y), mm(rest.z), style}];
  if (slot) return slot;
  static const char* const names[] = {"Swing", "Punch", "ShieldBash", "MagicStickSwing"};
  auto c = std::make_shared<AnimatorController>(names[int(style)]);
  c->AddInt(ATTACK_INDEX).AddTrigger(ATTACK).AddTrigger(GO_TO_NORMAL).AddTrigger(DEAD);
  auto normal = std::make_shared<AnimationClip>(WEAPON_NORMAL_STATE, true);
  normal->SetLength(1);
  // Entering the rest state means the weapon is ready again.
  normal->AddEvent(0, "WeaponHoldingPos");
  c->AddState(WEAPON_NORMAL_STATE, normal);

  // The holder is the weapon's grip: wind up, lunge through the strike, come back to rest. The
  // window opens just before the weapon passes in front of the body and closes after it.
  auto swing = std::make_shared<AnimationClip>(SWING_STATE, false);
  const Interpolation i = Interpolation::Smooth;
  const Vec3 r = rest;
  if (style == SwingStyle::Punch) {
    // A jab: a short draw back and the fist straight out, at the enemy well before a blade swung
    // at the same moment comes down (with the fist out at 0.4 s, the boxer, which stops closer
    // than a swordsman, was knocked over by the sword before its glove arrived).
    swing->Position("", 0, r, i)
        .Position("", PUNCH_DRAW_TIME, r + Vec3{-0.05f, 0.25f, -0.2f} * scale, i)
        .Position("", PUNCH_OUT_TIME, r + Vec3{-0.25f, 0.4f, 1.25f} * scale, i)
        .Position("", 0.45f, r + Vec3{-0.2f, 0.35f, 1.1f} * scale, i)
        .Position("", SWING_LENGTH, r, i);
    swing->Rotation("", 0, Quat{}, i)
        .Rotation("", PUNCH_DRAW_TIME, Quat::Euler(-20, 0, 0), i)
        .Rotation("", PUNCH_OUT_TIME, Quat::Euler(-80, 0, 0), i)
        .Rotation("", 0.45f, Quat::Euler(-70, 0, 0), i)
        .Rotation("", SWING_LENGTH, Quat{}, i);
  } else if (style == SwingStyle::ShieldBash) {
    // Raised a little and shoved forward flat, so the face of the shield leads.
    swing->Position("", 0, r, i)
        .Position("", 0.22f, r + Vec3{-0.1f, 0.1f, -0.25f} * scale, i)
        .Position("", 0.4f, r + Vec3{-0.25f, 0.15f, 1.1f} * scale, i)
        .Position("", 0.6f, r + Vec3{-0.25f, 0.1f, 0.95f} * scale, i)
        .Position("", SWING_LENGTH, r, i);
    swing->Rotation("", 0, Quat{}, i)
        .Rotation("", 0.22f, Quat::Euler(0, 15, 0), i)
        .Rotation("", 0.4f, Quat::Euler(-8, -10, 0), i)
        .Rotation("", 0.6f, Quat::Euler(-5, -5, 0), i)
        .Rotation("", SWING_LENGTH, Quat{}, i);
  } else {
    swing->Position("", 0, r, i)
        .Position("", 0.25f, r + Vec3{-0.05f, 0.5f, -0.15f} * scale, i)
        .Position("", 0.45f, r + Vec3{-0.2f, 0.3f, 0.9f} * scale, i)
        .Position("", 0.65f, r + Vec3{-0.2f, 0.0f, 0.75f} * scale, i)
        .Position("", SWING_LENGTH, r, i);
    swing->Rotation("", 0, Quat{}, i)
        .Rotation("", 0.25f, Quat::Euler(-115, 0, 0), i)
        .Rotation("", 0.45f, Quat::Euler(40, 0, -10), i)
        .Rotation("", 0.65f, Quat::Euler(55, 0, -10), i)
        .Rotation("", SWING_LENGTH, Quat{}, i);
  }
  const bool carried = style == SwingStyle::ShieldBash || style == SwingStyle::MagicStick;
  if (carried) swing->AddEvent(0.02f, "SetShieldToHolder");
  // A glove's hit ends the swing at once, but the swing's events still fire while it blends back
  // to rest: the punch's window opens as the fist starts out, never after it can have landed.
  const bool punch = style == SwingStyle::Punch;
  swing->AddEvent(punch ? PUNCH_HIT_TIME : SWING_HIT_TIME, "SetToHitting");
  if (style == SwingStyle::MagicStick) swing->AddEvent(MAGIC_STICK_TIME, "MagicStick");
  swing->AddEvent(punch ? PUNCH_END_TIME : SWING_END_TIME, "SetToNotHitting");
  if (carried) swing->AddEvent(0.92f, "SetShieldToHand");
  swing->SetLength(SWING_LENGTH);
  c->AddState(SWING_STATE, swing);

  c->AddTransition(WEAPON_NORMAL_STATE, SWING_STATE)
      .If(ATTACK)
      .Equals(ATTACK_INDEX, SWING_INDEX)
      .Duration(0.05f);
  c->AddTransition(SWING_STATE, WEAPON_NORMAL_STATE).ExitTime(1).Duration(0.05f);
  c->AddTransition(SWING_STATE, WEAPON_NORMAL_STATE).If(GO_TO_NORMAL).Duration(0.15f);
  slot = c;
  return slot;
}

bool SoldierAnimations::PoseGettingUp(zen::Transform& character, float seconds) {
  if (!(seconds >= 0) || seconds >= GET_UP_LENGTH) return false;
  // The rig's size from its shin (0.42 m on a 1.8 m body).
  const zen::Transform* foot = character.Find(BonePath(HumanoidRig::LeftFoot));
  if (!foot) return false;
  const float scale = -foot->localPosition().y / 0.42f;
  if (!(scale > 0.05f && scale < 20)) return false;
  const AnimationClip& clip = *GetUp(scale);
  // Handed back to the animation over its last part, so the legs take up the gait or stance
  // playing without a jump.
  const float weight = std::min(1.f, (GET_UP_LENGTH - seconds) / GET_UP_HAND_BACK);
  for (const zen::BoneTrack& track : clip.boneTracks()) {
    zen::Transform* bone = character.Find(track.path);
    if (!bone) continue;
    if (!track.position.empty())
      bone->SetLocalPosition(zen::Lerp(bone->localPosition(), track.position.Evaluate(seconds), weight));
    if (!track.rotation.empty())
      bone->SetLocalRotation(zen::Slerp(bone->localRotation(), track.rotation.Evaluate(seconds), weight));
  }
  return true;
}
