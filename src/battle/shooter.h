// Shooter: a test launcher: when `trigger` is set it fires one new instance of its template with
// an impulse along its own forward direction.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class GameObject;
}

class Shooter : public zen::Behaviour {
 public:
  bool trigger = false;
  zen::Ref<zen::GameObject> prefab;
  float force = 5;

  void Update() override;
};
