// Keeps one object alive across scene loads: the object of the first scene start survives every
// reload, and the copies that each reload brings are removed.
#pragma once

#include "platform/scene/component.h"

/// Survivor marker.
class DontDestroy : public zen::Behaviour {
 public:
  /// The surviving one.
  static inline zen::Ref<DontDestroy> Instance;

  /// With a living Instance, destroys this object at once; otherwise becomes Instance and marks
  /// its object to survive scene loads.
  void Awake() override;
};
