#include "battle/air_target.h"

#include "battle/player_view.h"
#include "battle/projectile_pool.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/tween/tweens.h"

namespace {

// A tie is live only while connected: a joint left enabled without a body holds its object to the
// world. It holds the body where it is now against the anchor.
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

}  // namespace

void AirTarget::Fly(PlayerView*, zen::Transform& balloon) {
  if (isImmuneToAttack || isFlying) return;
  PlayerView* v = playerView.get();
  zen::Puppet* p = v ? v->puppet.get() : nullptr;
  zen::Transform* anchor = targetTransform.get();
  if (!p || p->muscleCount() == 0 || !anchor) return;
  zen::Rigidbody* root = p->muscles()[0].rigidbody.get();
  if (!root) return;
  isFlying = true;
  hanging_ = true;
  // A corpse may lie frozen: it must hang and swing.
  p->WakeUp();
  anchor->SetPosition(root->position());
  Tie(targetConfigurableJoint.get(), root);
  holder1Joint = v->holder1 ? v->holder1->gameObject().GetComponent<zen::ConfigurableJoint>() : nullptr;
  holder2Joint = v->holder2 ? v->holder2->gameObject().GetComponent<zen::ConfigurableJoint>() : nullptr;
  for (zen::ConfigurableJoint* j : {holder1Joint.get(), holder2Joint.get()})
    if (j) j->SetConnectedBody(nullptr);
  // The balloon comes from the pool and outlives the lift; a destroyed one ends the lift unseen.
  zen::Transform* b = &balloon;
  zen::Tweens::MoveY(anchor, LIFT_HEIGHT, LIFT_SECONDS)
      .SetEase(zen::Ease::Linear)
      .SetUpdate(zen::UpdateClock::Fixed)
      .SetTarget(this)
      .SetLink(b)
      .OnComplete([this, b] { Drop(b); });
}

void AirTarget::Drop(zen::Transform* balloon) {
  hanging_ = false;
  Tie(targetConfigurableJoint.get(), nullptr);
  if (balloon) {
    balloon->SetParent(nullptr, true);
    // The tween's target is the balloon's transform: the tween ends with its object.
    zen::GameObject* go = &balloon->gameObject();
    zen::Tweens::MoveY(balloon, BALLOON_HEIGHT, LIFT_SECONDS)
        .SetEase(zen::Ease::Linear)
        .SetUpdate(zen::UpdateClock::Fixed)
        .OnComplete([go] { ProjectilePool::Return(*go); });
  }
  zen::Tweens::DelayedCall(1, [this] { AssignBackHolderRefs(); }).SetLink(this);
}

void BalloonView::LateUpdate() {
  zen::Transform* parent = transform().parent();
  if (!parent) return;
  transform().SetLocalRotation(parent->rotation().Inverse());
}
