#include "battle/player_berserker_view.h"

#include "battle/battle_controller.h"
#include "battle/player_view.h"
#include "core/global_data.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/messages.h"
#include "platform/scene/transform.h"
#include "platform/tween/tweens.h"

namespace {

// Muscles of the humanoid ragdoll tied to the leap, counted from 0.
constexpr int ROOT_MUSCLE = 0;
constexpr int LEFT_FOOT_MUSCLE = 3;
constexpr int RIGHT_FOOT_MUSCLE = 6;

void Mount(zen::Transform* axe, zen::Transform* mount) {
  if (!axe || !mount) return;
  axe->SetParent(mount, false);
  axe->SetLocalPosition({});
  axe->SetLocalRotation(zen::Quat{});
}

// A tie is live only while connected: a joint left enabled without a body would hold its
// object to the world.
// The tie holds the muscle where it is now against the tie's anchor: the joint is built at the
// next step, by when the leap has already carried the character away.
void Tie(zen::ConfigurableJoint* joint, zen::Rigidbody* body) {
  if (!joint) return;
  if (body) {
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetConnectedAnchor(
        body->transform().InverseTransformPoint(joint->transform().TransformPoint(joint->anchor())));
  }
  joint->SetConnectedBody(body);
  joint->SetEnabled(body != nullptr);
}

zen::Rigidbody* MuscleBody(zen::Puppet* p, int i) {
  if (!p || i >= p->muscleCount()) return nullptr;
  return p->muscles()[size_t(i)].rigidbody.get();
}

void TurnAndBack(zen::Transform* t, zen::Vec3 euler, float seconds, float hold) {
  if (!t) return;
  zen::Tweens::LocalRotate(t, euler, seconds).SetEase(zen::Ease::Linear).OnComplete([t, seconds, hold] {
    zen::Tweens::LocalRotate(t, zen::Vec3{}, seconds).SetEase(zen::Ease::Linear).SetDelay(hold);
  });
}

}  // namespace

void PlayerBerserkerView::RegisterMessages(zen::MessageTable& t) {
  PlayerWeaponView::RegisterMessages(t);
  t.Add("OnFall", &PlayerBerserkerView::OnFall);
  t.Add("OnFullRecovery", &PlayerBerserkerView::OnFullRecovery);
  t.Add("RotateAxe", &PlayerBerserkerView::RotateAxe);
}

void PlayerBerserkerView::OnEnable() {
  PlayerWeaponView::OnEnable();
  alreadyJumped = false;
  BattleController::OnVictory.Add(this, &PlayerBerserkerView::HandleVictory);
}

void PlayerBerserkerView::OnDisable() {
  PlayerWeaponView::OnDisable();
  BattleController::OnVictory.Remove(this, &PlayerBerserkerView::HandleVictory);
}

void PlayerBerserkerView::SetAxesToHands() {
  Mount(rightBerserker.get(), rightHandBerserkerTransform.get());
  Mount(leftBerserker.get(), leftHandBerserkerTransform.get());
}

void PlayerBerserkerView::SetAxesToHolders() {
  const PlayerView* v = playerView.get();
  if (GlobalData::isGameOver || (v && v->isDead)) return;
  Mount(rightBerserker.get(), rightHolderBerserkerTransform.get());
  Mount(leftBerserker.get(), leftHolderBerserkerTransform.get());
}

void PlayerBerserkerView::RotateAxe() {
  for (zen::Transform* axe : {rightBerserker.get(), leftBerserker.get()})
    TurnAndBack(axe, {0, -90, 0}, ROTATE_SECONDS, ROTATE_HOLD_SECONDS);
}

void PlayerBerserkerView::BeforeStrike(PlayerView&, float d) {
  if (d <= minDistanceToJump) Jump(d);
}

void PlayerBerserkerView::Jump(float d) {
  if (alreadyJumped) return;
  PlayerView* v = playerView.get();
  PlayerView* enemy = v ? v->engagedWith.get() : nullptr;
  if (!v || !enemy) return;
  isJumping = true;
  alreadyJumped = true;

  zen::Puppet* p = v->puppet.get();
  if (p) {
    savedMappingWeight_ = p->mappingWeight();
    savedPinWeight_ = p->pinWeight();
    p->SetMappingWeight(1);
    p->SetPinWeight(0);
  }
  v->UpdateDestination(v->targetRoot()->position());
  if (zen::Animator* a = v->anim.get()) a->SetBool(v->WalkHash, false);
  zen::Log::Info("Jumping!");
  if (zen::Rigidbody* body = v->rb.get()) {
    body->SetVelocity({});
    body->SetAngularVelocity({});
    body->SetKinematic(true);
  }

  Tie(targetConfigurableJoint.get(), MuscleBody(p, ROOT_MUSCLE));
  holder1Joint = v->holder1 ? v->holder1->gameObject().GetComponent<zen::ConfigurableJoint>() : nullptr;
  holder2Joint = v->holder2 ? v->holder2->gameObject().GetComponent<zen::ConfigurableJoint>() : nullptr;
  holder1Body = holder1Joint ? holder1Joint->connectedBody() : nullptr;
  holder2Body = holder2Joint ? holder2Joint->connectedBody() : nullptr;
  Tie(rightFootJoint.get(), MuscleBody(p, RIGHT_FOOT_MUSCLE));
  Tie(leftFootJoint.get(), MuscleBody(p, LEFT_FOOT_MUSCLE));

  zen::Transform& character = v->animatedCharacter();
  // It lands on the ground where the enemy stands: the enemy's character may be in the air itself
  // (two berserkers leaping at each other), and a landing at its height left the leaper walking
  // about five metres up, out of every blade's reach.
  zen::Vec3 to = enemy->animatedCharacter().position() - zen::Vec3{0, 0, JUMP_SHORT_Z};
  to.y = enemy->agent ? enemy->agent->transform().position().y : character.position().y;
  zen::Ref<PlayerBerserkerView> self(this);
  zen::Tweens::Jump(&character, to, JUMP_HEIGHT, 1, d / JUMP_SPEED)
      .SetEase(zen::Ease::OutExpo)
      .OnComplete([self] {
        if (PlayerBerserkerView* b = self.get()) b->Land();
      });
}

void PlayerBerserkerView::Land() {
  PlayerView* v = playerView.get();
  if (!v) return;
  zen::Puppet* p = v->puppet.get();
  if (p) {
    p->SetMappingWeight(savedMappingWeight_);
    p->SetPinWeight(savedPinWeight_);
  }
  if (zen::ConfigurableJoint* j = holder1Joint.get()) j->SetConnectedBody(holder1Body.get());
  if (zen::ConfigurableJoint* j = holder2Joint.get()) j->SetConnectedBody(holder2Body.get());
  Tie(targetConfigurableJoint.get(), nullptr);
  Tie(rightFootJoint.get(), nullptr);
  Tie(leftFootJoint.get(), nullptr);
  if (v->isDead || GlobalData::isGameOver) return;
  isJumping = false;

  // The body and its agent follow each other: seat both under the landed character, or the next
  // walk would carry the character on by the length of the leap.
  zen::Transform& character = v->animatedCharacter();
  const zen::Vec3 at = character.position();
  if (zen::NavMeshAgent* agent = v->agent.get()) {
    if (agent->enabled())
      agent->Warp(at);
    else
      agent->transform().SetPosition(at);
  }
  if (zen::Rigidbody* body = v->rb.get(); body && character.parent() == &body->transform()) {
    zen::Transform& bt = body->transform();
    bt.SetPosition({at.x, bt.position().y, at.z});
    character.SetPosition(at);
  }
}
