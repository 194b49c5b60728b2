/*
 * Builds animator controllers in code from posed key frames. Small pose functions turn a few
 * numbers, such as how far a bow is drawn, into bone angles; Clip strings the poses into a timed
 * clip; the public functions add events, states and transitions. Controller extends the common
 * soldier controller with an aim and a shot state, while rider, boar and bomb swing get
 * controllers of their own. Poses and events use the same time constants, so moving one shifts the
 * motion together with its effect. Finished controllers stay in static storage and are shared
 * between units, hence const.
 */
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

// Hip height at scale 1; Key adds the pose's offset first and multiplies by the scale afterwards.
constexpr float kHipsHeight = 0.95f;

/// Bone rotations (degrees, Euler) of the upper body and the legs' stance; hips at rest height.
struct Pose {
  Vec3 rot[HumanoidRig::Count] = {};
  // Added to the rest height, so a negative value lowers the hips. The riding pose uses a positive
  // one to lift them onto the seat.
  float hipsDrop = 0;
};

// Writes a key for each bone, also for those the pose leaves at zero. Every clip made this way
// drives the same set of bones, so none keeps an angle from the clip played before. Angles need no
// scaling; the hip position does.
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
  // Thigh, calf and foot pitch add up to zero on both sides (-14 + 12 + 2 and 10 + 8 - 18), which
  // keeps the soles level. Change one angle and the foot has to make up for it.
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
  // `draw` runs from 0 (hand at the bow) to 1 (full draw). The head turns back by the 8 degrees
  // the spine turns away, so the face stays on the target.
  Pose p = Stance();
  p.rot[HumanoidRig::Spine] = {0, -8, 0};
  p.rot[HumanoidRig::Head] = {0, 8, 0};
  p.rot[HumanoidRig::LeftUpperArm] = {-88, 4, 0};  // the bow arm straight out forward
  p.rot[HumanoidRig::LeftForearm] = {0, 0, 0};
  // The drawing arm: from the string at the bow back to the cheek.
  p.rot[HumanoidRig::RightUpperArm] = {-88 + 8 * draw, 0, -10 + 78 * draw};
  // The elbow folds from -40 degrees at draw 0 to -150 at draw 1, while the upper arm swings out
  // sideways from -10 to 68.
  p.rot[HumanoidRig::RightForearm] = {-(40 + 110 * draw), 0, 0};
  return p;
}

Pose ThrowPose(float wind, bool twoHands) {
  // wind 1: the throwing arm far back over the shoulder; 0: forward, released.
  Pose p = Stance();
  p.rot[HumanoidRig::Spine] = {4 - 12 * wind, 18 * wind - 10 * (1 - wind), 0};
  // The pitch comes down to -70 - 60 * wind: -70 degrees when released, -130 when fully wound. The
  // spine twists along, from -10 degrees to 18.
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

// Each arm has its own wind from 0 to 1, and the spine turns by their difference. TwoHands(1, 0.4)
// pitches the left arm to -160 and the right to -100 degrees and twists the spine by 7.2; equal
// winds leave it straight.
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

// `keys` must not be empty and must end with the latest time, because that time becomes the clip's
// length.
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
  // The scale is keyed in hundredths, so 1.0 and 1.004 share a controller, built for whichever
  // came first. `slot` refers into the map and is filled at the end; map references stay valid
  // when other entries are added.
  auto& slot = shared[{int(std::lround(scale * 100)), int(style)}];
  if (slot) return slot;
  using R = RangedAnimations;
  std::shared_ptr<AnimationClip> aim, shot;
  switch (style) {
    case Style::Bow:
      // Aiming clips begin and end with the same pose, so the loop has no jump; the middle key
      // gives a slight sway.
      aim = Clip("BowAim", true, scale, {{0, BowAim(0)}, {1, BowAim(0.05f)}, {2, BowAim(0)}});
      // Full draw is reached at 0.65 s and held to 0.7 s, so the arm is still when "ShootBow"
      // fires. The arm is half relaxed at 0.8 s and back in the aiming pose at 1.2 s.
      shot = Clip("BowShot", false, scale,
                  {{0, BowAim(0)},
                   {R::BOW_DRAW_TIME, BowAim(0.05f)},
                   {R::BOW_SHOOT_TIME - 0.05f, BowAim(1)},
                   {R::BOW_SHOOT_TIME, BowAim(1)},
                   {R::BOW_SHOOT_TIME + 0.1f, BowAim(0.5f)},
                   {R::BOW_LENGTH, BowAim(0)}});
      // Events find their receiver by these exact strings, so a renamed event needs its receiver
      // renamed too. The last one comes 0.05 s before the clip ends, ahead of the exit transition.
      shot->AddEvent(R::BOW_DRAW_TIME, "SetMiddleLineToHand");
      shot->AddEvent(R::BOW_SHOOT_TIME, "ShootBow");
      shot->AddEvent(R::BOW_REST_TIME, "SetMiddleLineToArrow");
      shot->AddEvent(R::BOW_RELOAD_TIME, "ReloadBow");
      shot->AddEvent(R::BOW_LENGTH - 0.05f, "SetMiddleLineToHand");
      break;
    case Style::Spear:
    case Style::Stone:
    case Style::Sorcerer: {
      // The three throwing styles share one motion and differ in the event names. The arm is fully
      // back at 0.35 s and whips forward until the release at 0.5 s.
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
      // Spear and stone get a reload event at 0.85 s; the sorcerer's clip has none.
      if (style == Style::Spear) shot->AddEvent(R::THROW_RELOAD_TIME, "ReloadTheSpear");
      if (style == Style::Stone) shot->AddEvent(R::THROW_RELOAD_TIME, "ReloadStone");
      break;
    }
    case Style::Poison:
      aim = Clip("PoisonAim", true, scale,
                 {{0, TwoHands(0.3f, 0.3f)}, {1, TwoHands(0.35f, 0.35f)}, {2, TwoHands(0.3f, 0.3f)}});
      // The two throws overlap: the left arm peaks at 0.3 s and releases at 0.45 s while the right
      // is already winding up, to peak at 0.65 s and release at 0.8 s. One reload event at 1.05 s
      // follows both.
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
  // A fresh controller that can still be changed, with the common soldier states and parameters;
  // the transitions below refer to its idle, walk and run states by name.
  auto c = SoldierAnimations::CreateController(scale);
  c->AddState(AIM_STATE, aim).AddState(SHOT_STATE, shot);
  const char* idle = SoldierAnimations::IDLE_STATE;
  c->AddTransition(idle, AIM_STATE).If(SoldierAnimations::ARCHER).Duration(0.2f);
  c->AddTransition(AIM_STATE, idle).IfNot(SoldierAnimations::ARCHER).Duration(0.2f);
  // The shot state is not among the sources, so an attack set during a shot cannot restart the
  // clip and cut off its reload event.
  for (const char* from : {idle, AIM_STATE, SoldierAnimations::WALK_STATE, SoldierAnimations::RUN_STATE})
    c->AddTransition(from, SHOT_STATE).If(SoldierAnimations::ATTACK).Duration(0.08f);
  // Exit time 1 lets the clip play out, reload included, before "Archer" decides between aiming
  // again and standing idle.
  c->AddTransition(SHOT_STATE, AIM_STATE).If(SoldierAnimations::ARCHER).ExitTime(1).Duration(0.1f);
  c->AddTransition(SHOT_STATE, idle).IfNot(SoldierAnimations::ARCHER).ExitTime(1).Duration(0.1f);
  slot = c;
  return slot;
}

namespace {

// `arms` goes from 0 (hands low in front) to 1 (raised): the upper arms pitch from -35 to -165
// degrees and the elbows open from -50 to -10. `bob` adds to the seat height, so at scale 1 the
// hips rest at 0.95 + 0.42 = 1.37.
Pose Ride(float arms, float bob) {
  Pose p;
  p.hipsDrop = RangedAnimations::SEAT_HEIGHT + bob;
  for (bool left : {true, false}) {
    const float side = left ? -1.f : 1.f;
    p.rot[left ? HumanoidRig::LeftThigh : HumanoidRig::RightThigh] = {-62, 0, side * 28};
    p.rot[left ? HumanoidRig::LeftCalf : HumanoidRig::RightCalf] = {72, 0, 0};
    p.rot[left ? HumanoidRig::LeftFoot : HumanoidRig::RightFoot] = {-10, 0, -side * 20};
    p.rot[left ? HumanoidRig::LeftUpperArm : HumanoidRig::RightUpperArm] = {-35 - 130 * arms, 0, side * 18};
    p.rot[left ? HumanoidRig::LeftForearm : HumanoidRig::RightForearm] = {-(50 - 40 * arms), 0, 0};
  }
  p.rot[HumanoidRig::Spine] = {10 - 12 * arms, 0, 0};
  p.rot[HumanoidRig::Head] = {-8, 0, 0};
  return p;
}

}  // namespace

std::shared_ptr<const zen::AnimatorController> RangedAnimations::RiderController(float scale) {
  static std::map<int, std::shared_ptr<const zen::AnimatorController>> shared;
  auto& slot = shared[int(std::lround(scale * 100))];
  if (slot) return slot;
  using S = SoldierAnimations;
  auto c = std::make_shared<zen::AnimatorController>("Rider");
  // Only WALK and VICTORY drive transitions below. The other parameters are declared so that they
  // exist under the soldiers' names on a rider's body too.
  c->AddBool(S::RUNNING)
      .AddInt(S::RUNNING_INDEX)
      .AddBool(S::BOXING)
      .AddInt(S::BOXING_INDEX)
      .AddTrigger(S::ATTACK)
      .AddBool(S::ARCHER)
      .AddBool(S::WALK)
      .AddInt(S::WALK_INDEX)
      .AddInt(S::ATTACK_INDEX)
      .AddTrigger(S::GO_TO_NORMAL)
      .AddInt(S::VICTORY);
  c->AddState(S::IDLE_STATE,
              Clip("Ride", true, scale, {{0, Ride(0, 0)}, {0.35f, Ride(0, 0.03f)}, {0.7f, Ride(0, 0)}}));
  c->AddState(S::RUN_STATE,
              Clip("RideRun", true, scale, {{0, Ride(0, 0)}, {0.2f, Ride(0, 0.07f)}, {0.4f, Ride(0, 0)}}));
  c->AddTransition(S::IDLE_STATE, S::RUN_STATE).If(S::WALK).Duration(0.1f);
  c->AddTransition(S::RUN_STATE, S::IDLE_STATE).IfNot(S::WALK).Duration(0.15f);
  // One cheer under three state names, so any victory number from 1 to 3 finds its state.
  for (int n = 1; n <= 3; ++n) {
    c->AddState(S::VictoryState(n), Clip("RideCheer", true, scale,
                                         {{0, Ride(1, 0)}, {0.4f, Ride(0.8f, 0.04f)}, {0.8f, Ride(1, 0)}}));
    // VICTORY keeps its value while the unit cheers, so without the ban on self transitions the
    // state would restart over and over. Setting VICTORY to 0 leads back to idle.
    c->AddAnyStateTransition(S::VictoryState(n))
        .Equals(S::VICTORY, n)
        .CanTransitionToSelf(false)
        .Duration(0.2f);
    c->AddTransition(S::VictoryState(n), S::IDLE_STATE).Equals(S::VICTORY, 0).Duration(0.2f);
  }
  slot = c;
  return slot;
}

std::shared_ptr<const zen::AnimatorController> RangedAnimations::BoarController() {
  // Built once, with no scale: the boar's object is itself scaled, and the positions here are
  // local to it.
  static std::shared_ptr<const zen::AnimatorController> shared = [] {
    auto c = std::make_shared<zen::AnimatorController>("Boar");
    c->AddBool("Run").AddBool("Hit").AddTrigger("Die");
    const Interpolation i = Interpolation::Smooth;
    // Paths below the object with the animator; they must match the names EquipBoarRider gives the
    // body and the legs.
    const char* legs[] = {"BoarBody/LegFL", "BoarBody/LegFR", "BoarBody/LegBL", "BoarBody/LegBR"};
    auto idle = std::make_shared<AnimationClip>("BoarIdle", true);
    idle->Position("BoarBody", 0, {0, 0.55f, 0}, i)
        .Position("BoarBody", 0.8f, {0, 0.565f, 0}, i)
        .Position("BoarBody", 1.6f, {0, 0.55f, 0}, i);
    idle->SetLength(1.6f);
    auto run = std::make_shared<AnimationClip>("BoarRun", true);
    constexpr float kStride = 0.36f;
    for (int k = 0; k <= 4; ++k) {
      // Five keys a quarter stride apart, where the sine is 0, 1, 0, -1, 0. The body's height uses
      // the absolute value and so bounces twice per stride, 0.58 to 0.63, while the pitch swings
      // once each way.
      const float t = kStride * float(k) / 4, ph = float(k) / 4 * 6.2831853f;
      run->Position("BoarBody", t, {0, 0.58f + 0.05f * std::fabs(std::sin(ph)), 0}, Interpolation::Linear);
      run->Rotation("BoarBody", t, Quat::Euler(4 * std::sin(ph), 0, 0), Interpolation::Linear);
      for (int l = 0; l < 4; ++l) {
        // Diagonal legs move together, front left with back right, and the other pair runs
        // opposite: a trot.
        const float sign = (l == 0 || l == 3) ? 1.f : -1.f;
        run->Rotation(legs[l], t, Quat::Euler(38 * sign * std::sin(ph), 0, 0), Interpolation::Linear);
      }
    }
    run->SetLength(kStride);
    auto hit = std::make_shared<AnimationClip>("BoarHit", false);
    // The body draws back 0.25, then lunges to 0.55 forward exactly at BOAR_HIT_TIME, when
    // "HitNow" fires.
    hit->Position("BoarBody", 0, {0, 0.55f, 0}, i)
        .Position("BoarBody", 0.2f, {0, 0.6f, -0.25f}, i)
        .Position("BoarBody", BOAR_HIT_TIME, {0, 0.5f, 0.55f}, i)
        .Position("BoarBody", 0.55f, {0, 0.55f, 0.3f}, i)
        .Position("BoarBody", BOAR_HIT_LENGTH, {0, 0.55f, 0}, i);
    hit->Rotation("BoarBody", 0, Quat{}, i)
        .Rotation("BoarBody", 0.2f, Quat::Euler(-12, 0, 0), i)
        .Rotation("BoarBody", BOAR_HIT_TIME, Quat::Euler(16, 0, 0), i)
        .Rotation("BoarBody", BOAR_HIT_LENGTH, Quat{}, i);
    hit->AddEvent(BOAR_START_TIME, "BoarAttackStart");
    hit->AddEvent(BOAR_HIT_TIME, "HitNow");
    hit->AddEvent(BOAR_DONE_TIME, "BoarAttackDone");
    hit->SetLength(BOAR_HIT_LENGTH);
    auto die = std::make_shared<AnimationClip>("BoarDie", false);
    die->Position("BoarBody", 0, {0, 0.55f, 0}, i).Position("BoarBody", 0.6f, {0.2f, 0.3f, 0}, i);
    die->Rotation("BoarBody", 0, Quat{}, i).Rotation("BoarBody", 0.6f, Quat::Euler(0, 0, 88), i);
    die->SetLength(0.6f);
    c->AddState("Idle", idle).AddState("Run", run).AddState("Hit", hit).AddState("Die", die);
    c->AddTransition("Idle", "Run").If("Run").Duration(0.1f);
    c->AddTransition("Run", "Idle").IfNot("Run").Duration(0.15f);
    c->AddTransition("Idle", "Hit").If("Hit").Duration(0.05f);
    c->AddTransition("Run", "Hit").If("Hit").Duration(0.05f);
    // Needs both the finished clip and "Hit" cleared; while the bool stays true the boar remains
    // in this state.
    c->AddTransition("Hit", "Idle").IfNot("Hit").ExitTime(1).Duration(0.1f);
    // Reachable from any state, and no transition leads out again.
    c->AddAnyStateTransition("Die").If("Die").CanTransitionToSelf(false).Duration(0.1f);
    return std::shared_ptr<const zen::AnimatorController>(c);
  }();
  return shared;
}

std::shared_ptr<const zen::AnimatorController> RangedAnimations::BombController(float scale, Vec3 r) {
  static std::map<std::pair<int, int>, std::shared_ptr<const zen::AnimatorController>> shared;
  // Keyed by scale and rest height; callers with the same pair share the clip built from the first
  // caller's `r`.
  auto& slot = shared[{int(std::lround(scale * 100)), int(std::lround(r.y * 1000))}];
  if (slot) return slot;
  using S = SoldierAnimations;
  auto c = std::make_shared<zen::AnimatorController>("BombSwing");
  c->AddInt(S::ATTACK_INDEX).AddTrigger(S::ATTACK).AddTrigger(S::GO_TO_NORMAL).AddTrigger(S::DEAD);
  auto normal = std::make_shared<AnimationClip>(S::WEAPON_NORMAL_STATE, true);
  normal->SetLength(1);
  normal->AddEvent(0, "WeaponHoldingPos");
  auto swing = std::make_shared<AnimationClip>(S::SWING_STATE, false);
  const Interpolation i = Interpolation::Smooth;
  // The empty path is the animated holder itself. The offsets are multiplied by the scale, but `r`
  // is not, as it is already a position on the scaled rig. The swing starts and ends at `r`, so it
  // joins the rest state without a jump.
  swing->Position("", 0, r, i)
      .Position("", 0.3f, r + Vec3{-0.3f, 0.95f, -0.1f} * scale, i)
      .Position("", 0.5f, r + Vec3{-0.3f, 0.6f, 0.8f} * scale, i)
      .Position("", S::SWING_LENGTH, r, i);
  swing->AddEvent(0.02f, "ReadyBombCarrier");
  swing->AddEvent(S::SWING_HIT_TIME, "SetToHitting");
  swing->AddEvent(0.45f, "BombCarrierAttack");
  swing->AddEvent(S::SWING_END_TIME, "SetToNotHitting");
  swing->AddEvent(0.9f, "ResetBombCarrierStick");
  swing->SetLength(S::SWING_LENGTH);
  c->AddState(S::WEAPON_NORMAL_STATE, normal).AddState(S::SWING_STATE, swing);
  // The trigger alone is not enough: the attack index must be the swing's as well.
  c->AddTransition(S::WEAPON_NORMAL_STATE, S::SWING_STATE)
      .If(S::ATTACK)
      .Equals(S::ATTACK_INDEX, S::SWING_INDEX)
      .Duration(0.05f);
  c->AddTransition(S::SWING_STATE, S::WEAPON_NORMAL_STATE).ExitTime(1).Duration(0.05f);
  // Lets GO_TO_NORMAL break off a swing before its end, with a longer blend because the holder may
  // be far from rest.
  c->AddTransition(S::SWING_STATE, S::WEAPON_NORMAL_STATE).If(S::GO_TO_NORMAL).Duration(0.15f);
  slot = c;
  return slot;
}
