// PlayerSpearView: the spear thrower: the archer's aim loop, a spear from the pool in its hand
// (ReloadTheSpear) and the throw (ThrowTheSpear); after its victory or death it neither throws nor
// takes a new spear, and the spear it holds is put away.
#pragma once

#include "battle/player_archer_view.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class GameObject;
class MessageTable;
class Transform;
}  // namespace zen

class PlayerView;

/// On the unit's root object.
class PlayerSpearView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);

  zen::Ref<PlayerView> playerView;
  RangedAim aim;
  zen::Ref<zen::GameObject> sparPrefab;
  zen::Ref<zen::Transform> rightSpawnPoint;
  zen::Ref<zen::GameObject> sparObjHolder;
  /// Throwing and reloading are allowed.
  bool isToShootORLoad = true;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  void ShootSpear();
  void ReloadSpear();
  void OnDead();

 private:
  void HandleVictory();
  void PutAwayHeld();
};
