#include "battle/player_puppet_behaviour.h"

#include <algorithm>

#include "battle/air_target.h"
#include "battle/player_view.h"
#include "battle/soldier_animations.h"
#include "core/layers.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/tween/tweens.h"

namespace {

void SetLoose(const zen::Ref<zen::Rigidbody>& holder, bool loose) {
  PlayerView::SetHolderLoose(holder.get(), loose);
}

bool Slumped(const zen::Puppet& p) {
  if (p.muscleCount() == 0) return false;
  const zen::Muscle& hips = p.muscles()[0];
  const zen::Transform* body = hips.transform.get();
  const zen::Transform* bone = hips.target.get();
  return body && bone && bone->position().y - body->position().y > PlayerPuppetBehaviour::SLUMP_DISTANCE;
}

/// The push of a blow on a body that a blow already knocked over: only what it lacks of the
/// blow's momentum in the blow's direction. Blows do not stack: two swings landing a few frames
/// apart on one body (or two bombs in one frame) would throw it twice as fast and far across the
/// field. `unstepped` is what the body was given but does not carry yet (it enters the world at
/// its next step).
zen::Vec3 ThrowOnTopOf(const zen::Puppet& p, const zen::Vec3& push, const zen::Vec3& unstepped) {
  const float size = push.Length();
  if (size <= 0) return push;
  zen::Vec3 momentum = unstepped;
  if (p.inWorld() && p.isSimulated())
    for (const zen::Muscle& m : p.muscles())
      if (const zen::Rigidbody* rb = m.rigidbody.get()) momentum += rb->velocity() * rb->mass();
  const float along = zen::Dot(momentum, push) / size;
  return push * (1 - std::clamp(along / size, 0.f, 1.f));
}

}  // namespace

PlayerPuppetBehaviour::PlayerPuppetBehaviour(const PlayerPuppetBehaviour& o)
    : PuppetBehaviour(o),
      playerView(o.playerView),
      minDistanceToStick(o.minDistanceToStick),
      changeHolderParent(o.changeHolderParent),
      groundLayers(o.groundLayers),
      onLoseBalance(o.onLoseBalance),
      onFullRecovery(o.onFullRecovery),
      loseBalanceAngle(o.loseBalanceAngle) {}

PlayerPuppetBehaviour* PlayerPuppetBehaviour::AttachTo(zen::GameObject& puppetObject, PlayerView& unit) {
  PlayerPuppetBehaviour* b = puppetObject.GetComponent<PlayerPuppetBehaviour>();
  if (!b) b = puppetObject.AddComponent<PlayerPuppetBehaviour>();
  b->playerView = &unit;
  if (!b->puppet) b->puppet = puppetObject.GetComponent<zen::Puppet>();
  b->groundLayers = 1 << Layers::GROUND;
  unit.playerPuppetBehaviour = b;
  return b;
}

void PlayerPuppetBehaviour::OnInitiate() {
  centerOfMass.Initiate(*this, groundLayers);
  PlayerView* unit = playerView.get();
  if (!unit) return;
  if (zen::Transform* h = unit->holder1.get()) {
    unit->holder1InitialPosition = h->localPosition();
    holder1Rb = h->gameObject().GetComponent<zen::Rigidbody>();
  }
  if (zen::Transform* h = unit->holder2.get()) {
    unit->holder2InitialPosition = h->localPosition();
    holder2Rb = h->gameObject().GetComponent<zen::Rigidbody>();
  }
}

void PlayerPuppetBehaviour::Fall(zen::Vec3 direction, float force) {
  PlayerView* unit = playerView.get();
  zen::Transform* holder1 = unit ? unit->holder1.get() : nullptr;
  // Killing without completing drops a pending recovery: its OnFullRecovery never comes.
  if (holder1) zen::Tweens::Kill(holder1);
  getUpDt = 0;
  hasGotUp = false;
  fullyRecovered = false;
  if (unit) {
    if (zen::Transform* holder2 = unit->holder2.get(); holder2 && holder1 && changeHolderParent)
      holder2->SetParent(holder1->parent(), true);
    if (zen::Animator* a = unit->holder1Animator.get()) a->SetEnabled(false);
  }
  SetLoose(holder1Rb, true);
  SetLoose(holder2Rb, true);
  SetRising(false);
  getUpPoseDt = -1;
  if (zen::Puppet* p = puppet.get()) {
    if (unit) p->SetPinWeight(unit->normalPinWeight);
    if (!p->enteringWorld()) unsteppedPush_ = {};
    const zen::Vec3 push =
        hasFallen ? ThrowOnTopOf(*p, direction * force, unsteppedPush_) : direction * force;
    if (p->muscleCount() > 0) p->AddForce(0, push, zen::ForceMode::Impulse);
    if (p->enteringWorld()) unsteppedPush_ += push;
  }
  hasFallen = true;
}

void PlayerPuppetBehaviour::GetUp() {
  getUpDt = 0;
  hasFallen = false;
  hasGotUp = true;
  if (zen::Puppet* p = puppet.get()) p->SetPinWeight(1);
  SetRising(true);
  getUpPoseDt = 0;
}

void PlayerPuppetBehaviour::OnFixedStep(float deltaTime) {
  zen::Puppet* p = puppet.get();
  if (!p) return;
  PlayerView* unit = playerView.get();
  const float normalPin = unit ? unit->normalPinWeight : 0.5f;
  // Before the muscles read their bones: the full pin pulls the body into the get-up's squat and
  // up over its feet.
  if (getUpPoseDt >= 0 && unit && !unit->isDead &&
      SoldierAnimations::PoseGettingUp(unit->animatedCharacter(), getUpPoseDt))
    getUpPoseDt += deltaTime;
  else
    getUpPoseDt = -1;
  // A corpse neither loses its balance, lies out its two seconds nor stands up; its animated
  // character is still drawn after it below.
  if (!unit || !unit->isDead) Balance(p, unit, normalPin, deltaTime);
  Stick(p, unit, deltaTime);
  // A body hanging from a balloon rises on its tie, not thrown.
  const AirTarget* lift = unit ? unit->airTarget.get() : nullptr;
  if ((hasFallen || (unit && unit->isDead)) && !(lift && lift->isHanging())) AirDrag(*p);
  // A swing lands through the body too: while the window is open the limbs touch the bodies of
  // soldiers that follow their animations, which two animated bodies otherwise never do.
  const bool striking = unit && unit->isHitting && !unit->isDead;
  // Level of detail: a soldier standing unhurt is its stand-in and its triggers, no ragdoll; in
  // its hitting window its limbs are in the world, so its body strikes as it swings.
  p->SetMayLeaveWorld(unit && !unit->isDead && !striking && fullyRecovered && !hasFallen && !hasGotUp);
  if (striking != limbsStrike) {
    limbsStrike = striking;
    for (const zen::Muscle& m : p->muscles())
      if (zen::Rigidbody* rb = m.rigidbody.get()) rb->SetKinematicContacts(striking);
  }
}

void PlayerPuppetBehaviour::AirDrag(zen::Puppet& p) {
  // A body entering the world this step (level of detail) is braked as one already in it: its
  // blow's push counts, and the brake waits with the push for the bodies to enter.
  const bool entering = p.enteringWorld();
  if (!p.isSimulated() || p.isFrozen() || (!p.inWorld() && !entering)) return;
  zen::Vec3 momentum = entering ? unsteppedPush_ : zen::Vec3{};
  float mass = 0;
  for (const zen::Muscle& m : p.muscles())
    if (const zen::Rigidbody* rb = m.rigidbody.get()) {
      momentum += rb->velocity() * rb->mass();
      mass += rb->mass();
    }
  if (mass <= 0) return;
  // The body's own motion, rising or sideways: a falling body drops as it would.
  zen::Vec3 u = momentum / mass;
  u.y = std::max(u.y, 0.f);
  const float speed = u.Length();
  if (speed <= AIR_DRAG_FREE_SPEED) return;
  const float excess = speed - AIR_DRAG_FREE_SPEED;
  // The same deceleration on every part brakes the flight and leaves the tumble alone.
  const zen::Vec3 brake = u * (-AIR_DRAG * excess * excess / speed);
  // Pushed through the puppet only while it enters: that wakes it, which a body in the world
  // needs not.
  for (int i = 0; i < p.muscleCount(); ++i)
    if (zen::Rigidbody* rb = p.muscles()[size_t(i)].rigidbody.get()) {
      if (entering)
        p.AddForce(i, brake, zen::ForceMode::Acceleration);
      else
        rb->AddForce(brake, zen::ForceMode::Acceleration);
    }
}

void PlayerPuppetBehaviour::Balance(zen::Puppet* p, PlayerView* unit, float normalPin, float deltaTime) {
  // Only a standing body loses its balance: one getting up passes through every tilt on its way.
  const bool standing = !hasFallen && !hasGotUp;
  // A fighting body woken by a touch rather than a blow is held firmly until it follows its
  // animation again: at the loose fighting pin a simulated body sinks under its own weight. A
  // blow loosens the pin first (Fall), so pushes still throw units over. A pin set below the
  // fighting pin (a leap) is left alone.
  const bool fighting = standing && fullyRecovered && unit && unit->isToAttack && !unit->isDead &&
                        p->mode() == zen::Puppet::Mode::Active;
  const bool touched = fighting && p->pinWeight() >= normalPin && !p->isFollowing();
  touchedDt = touched ? touchedDt + deltaTime : 0;
  slumpDt = fighting && Slumped(*p) ? slumpDt + deltaTime : 0;
  // A walking body leans well past the upright test of getting up; half the balance limit will do.
  if (touched && touchedDt >= TOUCH_HOLD_SECONDS && slumpDt == 0 &&
      centerOfMass.angle() < loseBalanceAngle / 2) {
    p->Settle();
    touchedDt = 0;
  }
  if (fighting && p->pinWeight() >= normalPin) {
    const float want = p->isFollowing() ? normalPin : 1.f;
    if (p->pinWeight() != want) p->SetPinWeight(want);
  }
  if (standing && (centerOfMass.angle() > loseBalanceAngle || slumpDt >= SLUMP_SECONDS)) {
    slumpDt = 0;
    onLoseBalance.Trigger(*p);
  }
  if (hasFallen) {
    if (getUpDt < 1) {
      getUpDt += deltaTime / LIE_SECONDS;
    } else {
      GetUp();
    }
  }

  // Upright: keep the full pin until the body has settled back into following its animation (or
  // a while has passed), since a loose pin on a body still swaying from getting up lets it drop.
  // (The tilt last: it walks every muscle, and only a body getting up asks for it here.)
  const bool upright = hasGotUp && !hasFallen && centerOfMass.angle() < UPRIGHT_ANGLE;
  uprightDt = upright ? uprightDt + deltaTime : 0;
  if (upright && (p->isFollowing() || uprightDt >= SETTLE_WAIT)) {
    uprightDt = 0;
    p->SetPinWeight(normalPin);
    hasGotUp = false;
    ResetHolders();
  }
}

void PlayerPuppetBehaviour::Stick(zen::Puppet* p, PlayerView* unit, float deltaTime) {
  if (p->mode() != zen::Puppet::Mode::Active || !unit || p->muscleCount() == 0) return;
  zen::Transform* hips = p->muscles()[0].transform.get();
  zen::Transform* bone = p->muscles()[0].target.get();
  if (!hips || !bone) return;
  // The drift is the ragdoll's hips off the animated hips. (The weapon holder stands 0.3 m off the
  // target root by the template, so measured from it every step counted as a drift: the ragdoll
  // trails a walking animation by a physics step, and drawing the character back by a fifth of
  // that every step left the body walking on a metre a second ahead of it.)
  zen::Vec3 drift = hips->position() - bone->position();
  drift.y = 0;
  const float d = drift.Length();
  if (d <= minDistanceToStick) return;
  // Only the part beyond the allowance is drawn in: a charging rider's step lag alone passes it.
  unit->FollowRagdoll(drift * ((d - minDistanceToStick) / d * std::min(1.f, deltaTime / STICK_TIME)));
}

void PlayerPuppetBehaviour::ResetHolders() {
  PlayerView* unit = playerView.get();
  if (!unit || unit->isDead) return;
  SetLoose(holder1Rb, false);
  SetLoose(holder2Rb, false);
  zen::Transform* holder1 = unit->holder1.get();
  zen::Transform* holder2 = unit->holder2.get();
  if (!holder1) {
    CompleteRecovery();
    return;
  }
  if (changeHolderParent && holder2) {
    holder2->SetParent(holder1, true);
    holder2->SetLocalPosition(unit->holder2InitialPosition);
  }
  zen::Tweens::Kill(holder1);
  holder1->SetLocalRotation(zen::Quat{});
  if (holder2) {
    holder2->SetLocalRotation(zen::Quat{});
    if (!changeHolderParent)
      zen::Tweens::LocalMove(holder2, unit->holder2InitialPosition, HOLDER_TWEEN_SECONDS);
  }
  zen::Tweens::LocalMove(holder1, unit->holder1InitialPosition, HOLDER_TWEEN_SECONDS)
      .SetLink(this)
      .OnComplete([this] { CompleteRecovery(); });
}

void PlayerPuppetBehaviour::CompleteRecovery() {
  PlayerView* unit = playerView.get();
  if (!unit) return;
  zen::Puppet* p = puppet.get();
  unit->SettleUnderTargetRoot();
  SetRising(false);
  fullyRecovered = true;
  if (zen::Animator* a = unit->holder1Animator.get()) {
    a->Rebind();
    a->SetEnabled(true);
  }
  unit->FullRecovery();
  if (p) onFullRecovery.Trigger(*p);
}

void PlayerPuppetBehaviour::SetRising(bool on) {
  zen::Puppet* p = puppet.get();
  const PlayerView* unit = playerView.get();
  if (!p || on == rising_ || (unit && unit->isDead)) return;
  rising_ = on;
  auto& muscles = p->muscles();
  if (on) muscleLayers_.assign(muscles.size(), -1);
  for (size_t i = 0; i < muscles.size() && i < muscleLayers_.size(); ++i) {
    zen::Collider* c = muscles[i].collider.get();
    if (!c) continue;
    zen::GameObject& go = c->gameObject();
    if (on) {
      muscleLayers_[i] = go.layer();
      go.SetLayer(Layers::CORPSE);
    } else if (muscleLayers_[i] >= 0) {
      go.SetLayer(muscleLayers_[i]);
    }
  }
}
