// StuckMissileLook: the picture of an arrow or spear stuck in a unit's body capsule. The capsule
// stays upright where the unit stood while its ragdoll falls, so a missile left in it would hang in
// the air. Instead the missile's mesh is hidden and a twin of it rides the nearest visible bone of
// the body it struck, at the pose it struck with. Only the picture moves: the missile itself, with
// its spent body and collider, stays in the capsule, so physics sees nothing change (a missile that
// moved with the falling body changed the order in which the world met its bodies, and with it
// the fights).
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {
class Collider;
class GameObject;
class Transform;
}  // namespace zen

/// On the missile's root object, next to its mesh child.
class StuckMissileLook : public zen::Behaviour {
 public:
  /// The missile's mesh: a child with no collider and no body.
  zen::Ref<zen::GameObject> mesh;

  /// Shows the missile's own mesh again (a pooled missile is reused).
  void OnEnable() override;
  /// The twin goes with the missile, back into its pool.
  void OnDisable() override;

  /// After the missile stuck in `struck`: if that is a unit's body capsule, the picture rides the
  /// unit's bone nearest to `tip`; otherwise the missile shows itself where it stuck.
  void Stuck(zen::Collider& struck, const zen::Vec3& tip);
  /// The bone the twin rides, or none.
  zen::Transform* bone() const;
  /// The twin while it rides, or none.
  zen::GameObject* twin() const { return riding_ ? twin_.get() : nullptr; }

 private:
  void PutBack();
  zen::Ref<zen::GameObject> twin_;
  bool riding_ = false;
};
