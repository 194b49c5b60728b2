/*
 * Clones the reference and rebuilds the joints on the clone, so the reference itself keeps its
 * character joints. The body, anchors and axes of a joint are carried over, with the swing axis
 * becoming the secondary axis.
 */
#include "battle/character_to_configurable_joint_converter.h"

#include "platform/physics/character_joint.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigidbody.h"  // before the joints, which use it inline
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

void CharacterToConfigurableJointConverter::OnEnable() {
  zen::GameObject* ref = reference.get();
  if (!ref) return;
  zen::GameObject* copy = zen::Instantiate(*ref);
  configurableRagdoll = copy;
  // The joints are gathered into a list first, because the loop destroys them as it goes.
  characterJoints.clear();
  for (zen::CharacterJoint* j : copy->GetComponentsInChildren<zen::CharacterJoint>(true))
    characterJoints.push_back(j);
  for (const zen::Ref<zen::CharacterJoint>& found : characterJoints) {
    zen::CharacterJoint* cj = found.get();
    if (!cj) continue;
    zen::ConfigurableJoint* joint = cj->gameObject().AddComponent<zen::ConfigurableJoint>();
    joint->SetConnectedBody(cj->connectedBody());
    joint->SetAnchor(cj->anchor());
    joint->SetAxis(cj->axis());
    joint->SetConnectedAnchor(cj->connectedAnchor());
    joint->SetSecondaryAxis(cj->swingAxis());
    // Destroyed last, since the lines above still read from it.
    zen::World::Get().DestroyImmediate(cj);
  }
}
