// AutoAssignCharJointRagdoll: a set-up tool that copies a finished ragdoll (rigid bodies,
// configurable joints, capsule and sphere colliders, joint followers) from a reference character
// onto the character below this component, matching bones by object name.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class GameObject;
}

class AutoAssignCharJointRagdoll : public zen::Behaviour {
 public:
  /// Set to run the wiring once (in the next frame); the component then disables itself.
  bool trigger = false;
  /// Character whose ragdoll set-up is copied.
  zen::Ref<zen::GameObject> reference;
  /// Animated skeleton whose bones the copied joint followers follow.
  zen::Ref<zen::GameObject> animReference;

  void Update() override;
  /// Copies the reference's ragdoll onto the bones below this component's transform.
  void Wire();
};
