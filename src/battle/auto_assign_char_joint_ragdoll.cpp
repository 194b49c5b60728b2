/*
 * Copies a ragdoll's physics setup from a reference hierarchy onto this one, pairing objects by
 * name. Setting trigger makes the next Update run Wire once and then disable the component. Wire
 * visits the reference objects that have a Rigidbody, so parts without one there are left alone.
 */
#include "battle/auto_assign_char_joint_ragdoll.h"

#include <vector>

#include "battle/player_anim_follower_view.h"
#include "core/layers.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "util/game_behaviour.h"

namespace {

template <class T>
void DestroyNow(zen::GameObject& go) {
  // Removed at once rather than later, so the replacement added next does not sit beside the old
  // component.
  if (T* c = go.GetComponent<T>()) zen::World::Get().DestroyImmediate(c);
}

// Replaces `go`'s component of type T by a copy of the one on `source` (settings only), if any.
template <class T>
T* ReplaceWithCopy(zen::GameObject& go, zen::GameObject& source) {
  DestroyNow<T>(go);
  T* from = source.GetComponent<T>();
  return from ? go.AddComponent<T>(*from) : nullptr;
}

}  // namespace

void AutoAssignCharJointRagdoll::Update() {
  if (!trigger) return;
  trigger = false;
  Wire();
  SetEnabled(false);
}

void AutoAssignCharJointRagdoll::Wire() {
  zen::GameObject* ref = reference.get();
  if (!ref) {
    zen::Log::Warning("AutoAssignCharJointRagdoll: no reference to copy");
    return;
  }
  zen::Transform& mine = transform();
  for (zen::Rigidbody* R : ref->GetComponentsInChildren<zen::Rigidbody>(true)) {
    zen::GameObject& source = R->gameObject();
    GameBehaviour::GetTransform(mine, source.name(), [&](zen::Transform& T) {
      zen::GameObject& go = T.gameObject();
      if (go.GetComponent<zen::Rigidbody>()) {
        // The joint goes first because it depends on the body.
        DestroyNow<zen::ConfigurableJoint>(go);
        DestroyNow<zen::Rigidbody>(go);
      }
      go.AddComponent<zen::Rigidbody>(*R);
      zen::ConfigurableJoint* joint = ReplaceWithCopy<zen::ConfigurableJoint>(go, source);
      zen::Rigidbody* connected = nullptr;
      if (zen::ConfigurableJoint* rj = source.GetComponent<zen::ConfigurableJoint>();
          rj && rj->connectedBody()) {
        // The reference joint's body belongs to the other hierarchy, so its namesake here is
        // looked up; that part must already have its Rigidbody, or the joint is left unconnected.
        if (zen::Transform* c =
                GameBehaviour::GetChildTransform(mine, rj->connectedBody()->gameObject().name()))
          connected = c->gameObject().GetComponent<zen::Rigidbody>();
        go.SetLayer(Layers::RAGDOLL);
      } else {
        // Parts whose reference joint connects to nothing, or that have no joint, such as a
        // ragdoll's root, get the player layer.
        go.SetLayer(Layers::PLAYER);
      }
      if (joint) joint->SetConnectedBody(connected);
      ReplaceWithCopy<zen::CapsuleCollider>(go, source);
      ReplaceWithCopy<zen::SphereCollider>(go, source);
      // Done even when the source has no follower, so a stale one does not survive.
      DestroyNow<PlayerAnimFollowerView>(go);
      if (PlayerAnimFollowerView* rf = source.GetComponent<PlayerAnimFollowerView>()) {
        PlayerAnimFollowerView* f = go.AddComponent<PlayerAnimFollowerView>();
        f->invertRotation = rf->invertRotation;
        // The bone to follow comes from the animated hierarchy, not from the reference; without
        // one the new follower gets no target here.
        if (zen::GameObject* anim = animReference.get())
          f->animationTarget = GameBehaviour::GetChildTransform(anim->transform(), go.name());
      }
    });
  }
}
