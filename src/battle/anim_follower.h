// AnimFollower: keeps a copy of a bone in the bone's local pose, after every frame.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class Transform;
}

/// On the copy of a bone.
class AnimFollower : public zen::Behaviour {
 public:
  /// The bone this object copies.
  zen::Ref<zen::Transform> target;

  void LateUpdate() override;
};
