// PlayerPuppetBehaviour: the game's behaviour inside the unit's ragdoll puppet. It knocks the unit
// over when a weapon hits it, lets it lie two seconds, stands it up, and once the body is upright
// puts the weapon holders back and reports the full recovery. While the unit fights it keeps the
// unit with its ragdoll when the ragdoll drifts off the animation.
#pragma once

#include <string_view>
#include <vector>

#include "platform/puppet/center_of_mass_tracker.h"
#include "platform/puppet/puppet_behaviour.h"
#include "platform/puppet/puppet_event.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {
class GameObject;
class Puppet;
class Rigidbody;
}  // namespace zen

class PlayerView;

/// On the unit's Puppet object; `puppet` is the unit's ragdoll.
class PlayerPuppetBehaviour : public zen::PuppetBehaviour {
 public:
  /// Tilt (degrees) below which a stood-up body counts as upright.
  static constexpr float UPRIGHT_ANGLE = 10;
  /// Air drag of a thrown body (per metre) on its speed above AIR_DRAG_FREE_SPEED (m/s): a blow
  /// that would throw a body high over the crowd and far across the field throws it a few
  /// metres, while the slower throws of most blows are left as they were.
  static constexpr float AIR_DRAG = 0.9f;
  static constexpr float AIR_DRAG_FREE_SPEED = 4;
  /// Seconds a pushed unit lies before it stands up.
  static constexpr float LIE_SECONDS = 2;
  /// Longest wait (seconds) of an upright body for settling before its pin is loosened again.
  static constexpr float SETTLE_WAIT = 1;
  /// Seconds of the holders' tween back into place.
  static constexpr float HOLDER_TWEEN_SECONDS = 0.6f;
  /// Time constant (seconds) of drawing the unit back to its ragdoll.
  static constexpr float STICK_TIME = 0.1f;
  /// A standing body whose hips hang this far (metres) below the animated hips for SLUMP_SECONDS
  /// has lost its balance as surely as a tilted one: a loosely pinned body that sank in a crush
  /// does not rise again by itself.
  static constexpr float SLUMP_DISTANCE = 0.3f;
  static constexpr float SLUMP_SECONDS = 0.25f;
  /// A fighting body woken by a touch is held at full pin this long (seconds), then handed back to
  /// its animation if it still stands: a soldier walking and swinging never rests on its pose.
  static constexpr float TOUCH_HOLD_SECONDS = 0.4f;
  static constexpr const char* TYPE_NAME = "PlayerPuppetBehaviour";

  PlayerPuppetBehaviour() = default;
  /// Copies settings and references; run-time flags start afresh.
  PlayerPuppetBehaviour(const PlayerPuppetBehaviour& o);

  /// The unit.
  zen::Ref<PlayerView> playerView;
  /// Horizontal drift (metres) of the ragdoll's hips from the animated hips above which the unit is
  /// drawn back to its ragdoll.
  float minDistanceToStick = 0.2f;
  /// Holder 2 is taken off holder 1 on a fall and put back on recovery.
  bool changeHolderParent = true;
  /// The unit lies after a push.
  bool hasFallen = false;
  /// The unit has been stood up and waits to be upright.
  bool hasGotUp = false;
  /// Upright, holders back, may fight.
  bool fullyRecovered = true;
  /// Progress of the lying time, 0 to 1.
  float getUpDt = 0;
  /// Reports the body's tilt in degrees.
  zen::CenterOfMassTracker centerOfMass;
  /// Ground layer mask given to the tracker.
  int groundLayers = 0;
  /// Raised when the standing body tilts past loseBalanceAngle.
  zen::PuppetEvent onLoseBalance;
  /// Raised when a recovery completes.
  zen::PuppetEvent onFullRecovery;
  float loseBalanceAngle = 60;
  /// Rigid bodies of the weapon holders (taken at initiation).
  zen::Ref<zen::Rigidbody> holder1Rb;
  zen::Ref<zen::Rigidbody> holder2Rb;

  std::string_view TypeName() const override { return TYPE_NAME; }

  void OnInitiate() override;
  void OnFixedStep(float deltaTime) override;

  /// Knocks the unit over: loosens the pin, drops the holders and throws the root muscle with
  /// impulse direction * force. Restarts the lying time when already down.
  void Fall(zen::Vec3 direction, float force);
  /// Stands the lying unit up at once.
  void GetUp();
  /// Puts the holders back (tweened) and completes the recovery when the tween ends.
  void ResetHolders();

  /// Adds the behaviour to a soldier's Puppet object and wires it to `unit` (or returns the one there).
  static PlayerPuppetBehaviour* AttachTo(zen::GameObject& puppetObject, PlayerView& unit);

 private:
  void CompleteRecovery();
  /// Losing balance, lying, getting up and the fighting pin (living units).
  void Balance(zen::Puppet* p, PlayerView* unit, float normalPin, float deltaTime);
  /// Draws the unit (its body, which carries the animated character) back to a ragdoll that drifted
  /// off its animation: held back by the crowd, or lying.
  void Stick(zen::Puppet* p, PlayerView* unit, float deltaTime);
  /// Brakes the flight of a thrown body or corpse (AIR_DRAG).
  void AirDrag(zen::Puppet& p);
  float getUpPoseDt = -1;    // seconds into the get-up's pose of the legs; negative: none
  float uprightDt = 0;       // how long the stood-up body has been upright
  float slumpDt = 0;         // how long the standing body's hips have hung low
  float touchedDt = 0;       // how long the fighting body has been simulated without a blow
  bool limbsStrike = false;  // the muscles make contacts with animated bodies (window open)
  // The pushes given to a ragdoll that is still to enter the world: its bodies do not carry them
  // until its next step, so a second blow in the same frame has to be measured against them.
  zen::Vec3 unsteppedPush_;

  /// While the body stands up its parts meet only what a corpse's meet (the ground, blows and
  /// missiles): the soldiers standing around it follow their animations and cannot give way, and
  /// a limb caught on one holds the rising body down in a crouch.
  void SetRising(bool on);
  bool rising_ = false;
  std::vector<int> muscleLayers_;  // the parts' own layers while they rise on the corpses' layer
};
