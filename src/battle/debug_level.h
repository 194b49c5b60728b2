// Debug tools for a test scene, no part of a normal level: PlayerDebug pushes a unit over on
// demand (and gives one body part an extra muscle hit); DebugLevel shows exactly one of thirteen
// prepared opponents, the first whose flag is set in its order of priority.
#pragma once

#include <array>

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {
class GameObject;
class Rigidbody;
}  // namespace zen

class PlayerView;

class PlayerDebug : public zen::Behaviour {
 public:
  /// Set to push once.
  bool trigger = false;
  zen::Ref<PlayerView> playerView;
  float force = 20000;
  /// A body part of the unit's ragdoll that also takes a muscle hit.
  zen::Ref<zen::Rigidbody> rb2;
  float force2 = 20000;
  float unpin = 20000;
  zen::Vec3 offset;

  void Update() override;
};

class DebugLevel : public zen::Behaviour {
 public:
  static constexpr int COUNT = 13;
  /// The flags in their order of priority; opponents[i] belongs to flag i.
  bool activeShiledman = false, activeClubber = false, activeStoner = false, activePotionseller = false,
       activeMage = false, activeArcher = false, activeSamurai = false, activeSpearman = false,
       activeBalloonShooter = false, activeBerserker = false, activeBombCarrier = false,
       activeBoarRider = false, activeSlenderman = false;
  std::array<zen::Ref<zen::GameObject>, COUNT> opponents;

  /// The flags as an array, in their order.
  std::array<bool*, COUNT> flags();
  /// Index of the first flag set, or -1.
  int Chosen();
  /// Hides every opponent and shows the chosen one.
  void Awake() override;
};
