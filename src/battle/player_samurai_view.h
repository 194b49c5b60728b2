// PlayerSamuraiView: the samurai's katana: carried on the weapon holder, taken into the hand when
// the samurai falls and at victory, turned on its edge during a swing.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class MessageTable;
class Transform;
}  // namespace zen

class PlayerView;

/// On the unit's root object, next to PlayerView and its approach loop.
class PlayerSamuraiView : public zen::Behaviour {
 public:
  static constexpr float ROTATE_SECONDS = 0.2f;
  /// The blade stays turned this long before it turns back.
  static constexpr float ROTATE_HOLD_SECONDS = 1;

  static void RegisterMessages(zen::MessageTable& t);

  zen::Ref<PlayerView> playerView;
  zen::Ref<zen::Transform> katana;
  /// Mount in the hand.
  zen::Ref<zen::Transform> rightHandKatanaTransform;
  /// Mount at rest, on the weapon holder.
  zen::Ref<zen::Transform> holderKatanaTransform;

  /// Listens for the victory from creation on.
  void Awake() override;
  void OnDestroy() override;

  /// "OnFall": the katana goes into the hand.
  void OnFall() { SetKatanaToHand(); }
  /// "OnFullRecovery": back onto the holder.
  void OnFullRecovery() { SetKatanaToHolder(); }
  void SetKatanaToHand();
  /// Ignored once the game is over or the unit is dead.
  void SetKatanaToHolder();
  /// Animation event: the blade turns to (0, 0, -90) and back a second later.
  void RotateKatana();

 private:
  void HandleVictory() { SetKatanaToHand(); }
};
