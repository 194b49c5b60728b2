/*
 * Drives three throwers that share the helpers below: one with a stone, one with a flask in each
 * hand, and a mage who also walks up to his enemy. Each reserves pooled missiles in Start and
 * loads at once. The first two throw on messages and leave the flight to the missile's own Shoot.
 * The mage's Update picks between waiting, throwing and walking, and his ThrowPoison works out the
 * push itself and reloads straight away.
 */
#include "battle/player_stoner_view.h"

#include <algorithm>
#include <cmath>

#include "battle/arrow_collider_view.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/player_view.h"
#include "battle/projectile_pool.h"
#include "battle/ranged_equipment.h"
#include "battle/stone_view.h"
#include "core/controller.h"
#include "core/game_controller.h"
#include "levels/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/messages.h"
#include "platform/scene/resources.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "util/effect_controller.h"
#include "util/game_behaviour.h"
#include "util/object_pool.h"

namespace {

/// A missile from the pool in `mount`, seated at its origin.
template <class T>
T* Hold(zen::GameObject* prefab, zen::Transform* mount, const zen::Ref<T>& current) {
  // Callers store the result over their old reference, so a missing prefab or mount leaves them
  // holding nothing. A missile already thrown or no longer under the mount is not returned to the
  // pool here, since it may still be in flight.
  if (!prefab || !mount) return nullptr;
  // A missile still held (a reload before the throw) goes back first.
  if (T* old = current.get(); old && !old->isShooted && old->transform().parent() == mount)
    ProjectilePool::Return(old->gameObject());
  zen::GameObject* go = ProjectilePool::Take(*prefab);
  go->transform().SetParent(mount, false);
  go->transform().SetLocalPosition({});
  go->transform().SetLocalRotation(zen::Quat{});
  go->transform().SetLocalScale({1, 1, 1});
  go->SetActive(true);
  return go->GetComponent<T>();
}

// OnEnable can run more than once; the empty check keeps the handler from being added again, and
// leaves an event that already has one as it is.
void GetsUpAfterAFall(PlayerView* v) {
  if (!v) return;
  if (PlayerPuppetBehaviour* ragdoll = v->playerPuppetBehaviour.get();
      ragdoll && ragdoll->onFullRecovery.IsEmpty())
    ragdoll->onFullRecovery.actions.Add(v, &PlayerView::GetUp);
}

// Drops only a missile still in the hand; one already thrown goes on undisturbed. The reference is
// cleared in either case.
template <class T>
void DropHeld(zen::Ref<T>& held, zen::Transform* mount) {
  T* m = held.get();
  if (m && !m->isShooted && m->transform().parent() == mount) m->Drop();
  held = nullptr;
}

// A flask thrower's flasks, and the clouds they burst into when the game has no effect pool.
void ReserveFlasks(const zen::GameObject* flask) {
  if (!flask) return;
  ProjectilePool::Reserve(*flask, ProjectilePool::FLASKS_PER_THROWER);
  bool effects = false;
  if (Controller* hub = Controller::self.get())
    if (EffectController* e = hub->effectController.get())
      if (ObjectPool* pool = e->pool.get(); pool && pool->firstPrefab()) effects = true;
  // Clouds are reserved only when the chain from Controller to the effect pool's first prefab
  // breaks somewhere; otherwise that pool supplies them.
  if (!effects)
    if (const zen::GameObject* cloud = zen::Resources::Load(RangedEquipment::POISON_BLAST_PATH))
      ProjectilePool::Reserve(*cloud, ProjectilePool::CLOUDS_PER_THROWER);
}

}  // namespace

// ---- Stone thrower ---------------------------------------------------------------------------

void PlayerStonerView::RegisterMessages(zen::MessageTable& t) {
  t.Add("Load", &PlayerStonerView::Load);
  t.Add("Shoot", &PlayerStonerView::Shoot);
  t.Add("OnDead", &PlayerStonerView::OnDead);
}

void PlayerStonerView::OnEnable() {
  if (!playerView) playerView = GetComponent<PlayerView>();
  GetsUpAfterAFall(playerView.get());
}

void PlayerStonerView::Start() {
  if (const zen::GameObject* p = prefab.get())
    ProjectilePool::Reserve(*p, ProjectilePool::STONES_PER_THROWER);
  Load();
}

void PlayerStonerView::Load() {
  if (PlayerView* v = playerView.get(); v && v->isDead) return;
  currentStone = Hold(prefab.get(), spawnPoint.get(), currentStone);
}

// The reference is kept after the throw, so the stone's isShooted flag is what stops a second
// throw; the next Load replaces it.
void PlayerStonerView::Shoot() {
  StoneView* stone = currentStone.get();
  PlayerView* v = playerView.get();
  if (!stone || !v || stone->isShooted) return;
  stone->Shoot(*v);
}

void PlayerStonerView::OnDead() { DropHeld(currentStone, spawnPoint.get()); }

// ---- Two-handed poison thrower ---------------------------------------------------------------

void PlayerPoisonView::RegisterMessages(zen::MessageTable& t) {
  t.Add("Load", &PlayerPoisonView::Load);
  t.Add("ShootLeft", &PlayerPoisonView::ShootLeft);
  t.Add("ShootRight", &PlayerPoisonView::ShootRight);
  t.Add("OnDead", &PlayerPoisonView::OnDead);
}

void PlayerPoisonView::OnEnable() {
  if (!playerView) playerView = GetComponent<PlayerView>();
  GetsUpAfterAFall(playerView.get());
}

void PlayerPoisonView::Start() {
  ReserveFlasks(prefab.get());
  Load();
}

// Both hands are refilled together. If only the left flask was thrown, the right one goes back to
// the pool and a new one takes its place. A missing spawn point leaves just that hand empty.
void PlayerPoisonView::Load() {
  if (PlayerView* v = playerView.get(); v && v->isDead) return;
  leftPoison = Hold(prefab.get(), leftSpawnPoint.get(), leftPoison);
  rightPoison = Hold(prefab.get(), rightSpawnPoint.get(), rightPoison);
}

void PlayerPoisonView::ShootLeft() {
  PoisonView* flask = leftPoison.get();
  if (PlayerView* v = playerView.get(); flask && v && !flask->isShooted) flask->Shoot(*v);
}

void PlayerPoisonView::ShootRight() {
  PoisonView* flask = rightPoison.get();
  if (PlayerView* v = playerView.get(); flask && v && !flask->isShooted) flask->Shoot(*v);
}

void PlayerPoisonView::OnDead() {
  DropHeld(leftPoison, leftSpawnPoint.get());
  DropHeld(rightPoison, rightSpawnPoint.get());
}

// ---- The mage --------------------------------------------------------------------------------

void PlayerSorcererView::RegisterMessages(zen::MessageTable& t) {
  t.Add("ThrowPoison", &PlayerSorcererView::ThrowPoison);
}

// The mage does not act on an enemy until isToAttack is set, which happens here when the game
// starts.
void PlayerSorcererView::OnEnable() {
  playerView = GetComponent<PlayerView>();
  if (PlayerView* v = playerView.get())
    if (zen::NavMeshAgent* a = v->agent.get()) a->SetSpeed(AGENT_SPEED);
  GameController::OnGameStart.Add(this, &PlayerSorcererView::HandleGameStart);
}

void PlayerSorcererView::OnDisable() {
  GameController::OnGameStart.Remove(this, &PlayerSorcererView::HandleGameStart);
}

void PlayerSorcererView::HandleGameStart() {
  if (PlayerView* v = playerView.get()) v->isToAttack = true;
}

// The player controller's flask, if there is one, replaces the prefab set on the component, so
// this has to come before the reserve and the first load.
void PlayerSorcererView::Start() {
  GetsUpAfterAFall(playerView.get());
  if (Controller* hub = Controller::self.get())
    if (PlayerController* players = hub->playerController.get())
      if (zen::GameObject* p = players->PoisonPrefab()) flaskPrefab = p;
  ReserveFlasks(flaskPrefab.get());
  LoadPoison();
}

void PlayerSorcererView::LoadPoison() {
  if (PlayerView* v = playerView.get(); v && v->isDead) return;
  poisonView = Hold(flaskPrefab.get(), spawnPoint.get(), poisonView);
}

// Needs a living mage who may attack and a living enemy; otherwise nothing changes, not even the
// facing. The flask does not leave here: the attack trigger starts the animation, and ThrowPoison
// arrives separately as a message.
void PlayerSorcererView::Update() {
  PlayerView* v = playerView.get();
  if (!v || v->isDead || !v->isToAttack) return;
  PlayerView* enemy = v->engagedWith.get();
  if (!enemy || enemy->isDead) return;
  zen::Transform& own = v->animatedCharacter();
  zen::Transform& other = enemy->animatedCharacter();
  zen::NavMeshAgent* agent = v->agent.get();
  zen::Animator* anim = v->anim.get();
  if (!v->isToMove) {
    v->UpdateDestination(own.position());  // knocked over: the agent waits where the body lies
  } else if (zen::Distance(other.position(), own.position()) < THROW_DISTANCE) {
    v->UpdateDestination(own.position());
    // The pause between throws counts only while in range and standing, and keeps its value when
    // the enemy steps away. After a throw, frames of 0.25 s bring dt to 1 in four frames, and the
    // fifth triggers the next throw.
    if (dt < 1) {
      dt += zen::Time::deltaTime();
    } else {
      dt = 0;
      if (anim) {
        anim->SetTrigger(v->AttackHash);
        anim->SetInteger(v->AttackIndexHash, THROW_INDEX);
        anim->SetBool(v->WalkHash, false);
      }
    }
  } else {
    if (agent && !agent->enabled()) agent->SetEnabled(true);
    if (anim) {
      anim->SetBool(v->WalkHash, true);
      anim->SetInteger(v->WalkIndexHash, 3);
    }
    v->UpdateDestination(other.position());
  }
  own.SetRotation(GameBehaviour::LookAt(own.position(), other.position()));
}

// Returns an impulse, not a speed. With no living enemy, no downward gravity or no mass there is
// nothing to solve, and a fixed push straight ahead is used.
zen::Vec3 PlayerSorcererView::LobForward(const PlayerView& v, const zen::Vec3& from, float mass) const {
  zen::Vec3 ahead = transform().forward();
  ahead.y = 0;
  const PlayerView* enemy = v.engagedWith.get();
  const float g = -zen::Physics::gravity().y;
  if (!enemy || enemy->isDead || g <= 0 || mass <= 0) return ahead.Normalized() * LOB_FORWARD;
  // The fixed upward push decides how long the flask flies until it comes down to the height of
  // the enemy's chest; the forward push carries it to where the enemy will be by then.
  const float up = LOB_UP / mass;
  const float chest = ArrowColliderView::LeadPoint(v, *enemy, 0).y;
  // Later root of the height equation, when the flask is coming down. With up = 4, g = 10 and a
  // release 1 m above the chest: (4 + sqrt(16 + 20)) / 10 = 1 s. If the chest is higher than the
  // flask can climb, max keeps the root real and gives the time to the top of the arc.
  const float seconds = (up + std::sqrt(std::max(0.f, up * up + 2 * g * (from.y - chest)))) / g;
  zen::Vec3 to = ArrowColliderView::LeadPoint(v, *enemy, seconds) - from;
  to.y = 0;
  const float d = to.Length();
  // An enemy straight above or below needs no forward push, and dividing by a length near zero is
  // avoided.
  if (d < 1e-3f) return {};
  // An enemy who will be 6 m away after 1 s needs 6 m/s, capped at LOB_FASTEST, which makes a far
  // throw fall short. Multiplying by the mass turns speed into impulse.
  return to / d * (std::min(d / seconds, LOB_FASTEST) * mass);
}

void PlayerSorcererView::ThrowPoison() {
  zen::Log::Info("poison thorw");
  PoisonView* flask = poisonView.get();
  PlayerView* v = playerView.get();
  if (!flask || !v) return;
  flask->playerView = v;
  flask->transform().SetParent(nullptr, true);
  // The body must stop being kinematic before forces can move it, and its old velocities are
  // cleared so that the two impulses alone decide the arc. The upward one has to stay the LOB_UP
  // that LobForward reckons with.
  if (zen::Rigidbody* rb = flask->rb.get()) {
    rb->SetKinematic(false);
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
    rb->AddForce(LobForward(*v, flask->transform().position(), rb->mass()), zen::ForceMode::Impulse);
    rb->AddForce(zen::Vec3::Up() * LOB_UP, zen::ForceMode::Impulse);
  }
  // A flask in flight that is never grounded falls out of the field and goes back to the pool.
  poisonView = nullptr;
  // For a dead mage this returns early; with the reference already cleared, another ThrowPoison
  // then finds no flask instead of pushing the one in flight.
  LoadPoison();
}
