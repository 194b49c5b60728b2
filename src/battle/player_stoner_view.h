// The throwers' kind components: PlayerStonerView (a stone in the hand, thrown on ShootStone,
// a new one on ReloadStone), PlayerPoisonView (a flask in each hand, thrown one after the other)
// and PlayerSorcererView (the mage: walks to within 15 of its enemy and lobs one flask at a time).
// The stone and two-handed throwers aim with PlayerArcherView's loop.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {
class GameObject;
class MessageTable;
class Transform;
}  // namespace zen

class PlayerView;
class PoisonView;
class StoneView;

/// On the unit's root object.
class PlayerStonerView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);

  zen::Ref<PlayerView> playerView;
  zen::Ref<zen::GameObject> prefab;
  zen::Ref<zen::Transform> spawnPoint;
  zen::Ref<StoneView> currentStone;

  void OnEnable() override;
  void Start() override;
  void Load();
  void Shoot();
  /// The stone in hand drops as a solid object.
  void OnDead();
};

/// On the unit's root object.
class PlayerPoisonView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);

  zen::Ref<PlayerView> playerView;
  zen::Ref<zen::GameObject> prefab;
  zen::Ref<zen::Transform> leftSpawnPoint, rightSpawnPoint;
  zen::Ref<PoisonView> leftPoison, rightPoison;

  void OnEnable() override;
  void Start() override;
  void Load();
  void ShootLeft();
  void ShootRight();
  void OnDead();
};

/// On the unit's root object.
class PlayerSorcererView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);
  /// The mage stops and throws within this distance of its enemy.
  static constexpr float THROW_DISTANCE = 15;
  /// Walking speed while it closes in.
  static constexpr float AGENT_SPEED = 2;
  /// "AttackIndex" of the throw.
  static constexpr int THROW_INDEX = 1;
  /// The lob's upward push, and its forward push when there is no enemy to aim at; with one, the
  /// forward push brings the flask down on the enemy, up to a flight of LOB_FASTEST m/s.
  static constexpr float LOB_UP = 6, LOB_FORWARD = 10, LOB_FASTEST = 13;

  zen::Ref<zen::Transform> spawnPoint;
  zen::Ref<PlayerView> playerView;
  zen::Ref<PoisonView> poisonView;
  float dt = 0;
  /// The flask template (the hub's PoisonPrefab when there is a hub).
  zen::Ref<zen::GameObject> flaskPrefab;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void LoadPoison();
  void ThrowPoison();

 private:
  /// The forward push of a lob from `from` of a flask of `mass`.
  zen::Vec3 LobForward(const PlayerView& v, const zen::Vec3& from, float mass) const;
  void HandleGameStart();
};
