// CharacterToConfigurableJointConverter: a set-up tool that makes a copy of a ragdoll built with
// character joints in which every character joint is replaced by a configurable joint.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class CharacterJoint;
class GameObject;
}  // namespace zen

class CharacterToConfigurableJointConverter : public zen::Behaviour {
 public:
  /// The ragdoll to convert.
  zen::Ref<zen::GameObject> reference;
  /// The converted copy (set when run).
  zen::Ref<zen::GameObject> configurableRagdoll;
  /// The character joints found in the copy (destroyed by the conversion).
  std::vector<zen::Ref<zen::CharacterJoint>> characterJoints;

  /// Converts a copy of `reference` when enabled.
  void OnEnable() override;
};
