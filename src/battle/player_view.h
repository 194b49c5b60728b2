// PlayerView: the core of every soldier of both sides. It holds the unit's life, side and target,
// connects the unit's parts, runs the once-per-second target search, pulls the body after the
// navigation agent every physics step and handles death.
//
// Kind components talk to it by direct calls and answer the messages it sends to every component
// of the unit's root object: "OnFall", "OnGetUp", "OnFullRecovery", "OnReadyToHit", "OnDead".
#pragma once

#include <memory>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {
class Animator;
class AudioSource;
class GameObject;
class Material;
class MeshRenderer;
class NavMeshAgent;
class Puppet;
class Rigidbody;
class Transform;
class MessageTable;
}  // namespace zen

class PlayerPuppetBehaviour;
class PlayerAnimEvent;
class AirTarget;

/// One per soldier, on the unit's root object.
class PlayerView : public zen::Behaviour {
 public:
  /// Below this world y the unit's body has fallen off the battlefield.
  static constexpr float FALL_DEATH_Y = -2.1f;
  /// A living target farther than this (between animated characters) may be swapped for a close enemy.
  static constexpr float RETARGET_DISTANCE = 10;
  /// How close an enemy must be to take over from a far target.
  static constexpr float CLOSE_OPPONENT_DISTANCE = 3;
  /// Farthest (metres, horizontal) the navigation agent may walk ahead of the body. A body held
  /// back (by the crowd, or drawn back to its ragdoll) would otherwise be left behind by its agent,
  /// which then plans and avoids others from where the unit is not.
  static constexpr float AGENT_LEASH = 1;

  PlayerView();
  PlayerView(const PlayerView& o);

  static void RegisterMessages(zen::MessageTable& t);

  // Side and life.
  /// The unit is the player's; set by spawning, opposing units keep false.
  bool self = false;
  bool isDead = false;
  /// The unit fights: true from the battle start, false after victory.
  bool isToAttack = false;
  /// The hitting window is open.
  bool isHitting = false;
  /// The weapon is in its ready pose (animation events).
  bool weaponHoldingPosition = false;
  /// Test switch: when set, the unit dies in the next frame. No game operation sets it.
  bool triggerDead = false;
  /// The unit may walk.
  bool isToMove = false;
  float hp = 100;
  /// Timer of the target search.
  float dt = 0;
  /// Timer that closes a hitting window nothing else closes.
  float hittingDt = 0;
  /// Seconds between two attacks; set by the unit kinds.
  float currentAttackInterval = 1;
  /// World units per second at which the body follows the navigation agent.
  float movementSpeed = 5;
  /// Pin weight of the ragdoll puppet while fighting.
  float normalPinWeight = 0.5f;

  // Parts (template-set).
  zen::Ref<zen::NavMeshAgent> agent;
  /// Main animator; its transform is the animated character.
  zen::Ref<zen::Animator> anim;
  /// The weapon animator.
  zen::Ref<zen::Animator> holder1Animator;
  /// The unit's physical body, moved every physics step.
  zen::Ref<zen::Rigidbody> rb;
  /// Current target.
  zen::Ref<PlayerView> engagedWith;
  /// The unit's ragdoll puppet.
  zen::Ref<zen::Puppet> puppet;
  /// The unit's ragdoll behaviour (may be absent until the kinds provide it).
  zen::Ref<PlayerPuppetBehaviour> playerPuppetBehaviour;
  /// Weapon holders, each with a rigid body; holder 2 normally sits under holder 1.
  zen::Ref<zen::Transform> holder1;
  zen::Ref<zen::Transform> holder2;
  zen::Vec3 holder1InitialPosition;
  zen::Vec3 holder2InitialPosition;
  /// The unit's animation-event receiver.
  zen::Ref<PlayerAnimEvent> playerAnimEvent;
  /// Main body mesh; its material shows the side.
  zen::Ref<zen::MeshRenderer> skinnedMeshRenderer;
  /// Further meshes whose material shows the side.
  std::vector<zen::Ref<zen::MeshRenderer>> otherRenderers;
  std::shared_ptr<zen::Material> otherSelfMaterial;
  std::shared_ptr<zen::Material> otherOpponentMaterial;
  /// The unit's sound source.
  zen::Ref<zen::AudioSource> source;
  /// Balloon lift of a dead unit (may be absent).
  zen::Ref<AirTarget> airTarget;

  // Animator parameter ids.
  const int RunningHash, RunningIndexHash, BoxingHash, BoxingIndexHash, AttackHash, ArcherHash, WalkHash,
      WalkIndexHash, AttackIndexHash, GoToNormalHash;

  /// Adds a PlayerView to a soldier's root and fills its parts from the soldier hierarchy
  /// (Body, Body/Character, Holder1, Holder2, Agent, Puppet). Returns the existing one if present.
  static PlayerView* AttachTo(zen::GameObject& root);

  /// The animated character (transform of `anim`), or the unit's own transform without one.
  zen::Transform& animatedCharacter() const;
  /// The root transform that the ragdoll puppet follows (the animated character by default).
  zen::Transform* targetRoot() const;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  /// Loses `value` hp; dies at 0 or below. Nothing for a dead unit.
  void ReduceLife(int value);
  /// The unit dies: ragdoll goes dead, weapons drop, it leaves its list, victory is checked.
  void Dead();
  /// Stops walking and sends "OnFall".
  void Fall();
  /// Pushes the ragdoll over (through the ragdoll behaviour), then Fall().
  void Fall(zen::Vec3 direction, float force);
  /// The body has lost its balance without a blow: it lies and gets up as a knocked-over unit.
  /// Bound to the ragdoll behaviour's onLoseBalance when that has no reaction of its own.
  void Stumble();
  /// Walks again; sends "OnGetUp".
  void GetUp();
  /// Sends "OnFullRecovery".
  void FullRecovery();
  /// Sends "OnReadyToHit".
  void ReadyToHit();
  /// Closes the hitting window.
  void ResetHitting();
  /// A weapon holder's body turns loose (dynamic, hanging from the ragdoll's hand by the holder's
  /// joint where it stands now) or is carried again (kinematic, the joint off).
  static void SetHolderLoose(zen::Rigidbody* holder, bool loose);
  /// Puts the navigation agent and the unit's body under the target root, leaving the animated
  /// character where it stands: the unit walks on from where its ragdoll is.
  void SettleUnderTargetRoot();
  /// Moves the animated character by `shift` (horizontal) towards its ragdoll. The body carries
  /// the character, so the body moves with it in the next physics step, and the navigation agent
  /// is kept within AGENT_LEASH of the body.
  void FollowRagdoll(zen::Vec3 shift);
  /// Sets the agent's destination if the agent is enabled.
  void UpdateDestination(zen::Vec3 position);
  /// Turns the target root towards the target, yaw only, smoothed over 0.3 s.
  void RotateToOpponent();
  /// Picks the closest free enemy if the unit has no living target; "Running" := false when none.
  void FindPlayer();
  /// Units of `list` that are still there and not dead.
  static int CountAlive(const std::vector<zen::Ref<PlayerView>>& list) {
    int n = 0;
    for (const auto& r : list)
      if (r && !r->isDead) ++n;
    return n;
  }
  /// After 1 s enables the ragdoll behaviour and sets the puppet active. No game code starts it.
  zen::Routine SetActiv();

 private:
  void HandleGameStart();
  void HandleVictory();
  zen::Vec3 ragdollShift_;  // FollowRagdoll's shift, applied to the body in the next physics step
};
