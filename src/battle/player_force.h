// PlayerForce: per-body push settings of a unit. A data holder: no behaviour reads the records.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class Rigidbody;
}

/// Push settings of one body.
struct ForceProperty {
  zen::Ref<zen::Rigidbody> rb;
  float force = 10000;
  float unPin = 10;
};

class PlayerForce : public zen::Behaviour {
 public:
  std::vector<ForceProperty> forceProperties;

  /// Does nothing: the records are tuning data only.
  void Force(int index) {}
};
