#include "battle/player_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/battle_controller.h"
#include "battle/hit_collider.h"
#include "battle/player_anim_event.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/soldier_look.h"
#include "core/controller.h"
#include "core/game_controller.h"
#include "core/layers.h"
#include "core/wait.h"
#include "economy/score_manager.h"
#include "levels/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/puppet/puppet.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/messages.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "services/sound_manager.h"
#include "util/game_behaviour.h"

using zen::Vec3;

namespace {

// Score for each enemy killed.
constexpr int KILL_SCORE = 10;

// Yaw-only smoothing time of RotateToOpponent, seconds.
constexpr float ROTATE_TIME = 0.3f;

zen::Transform* Child(zen::Transform& t, const char* path) { return t.Find(path); }

}  // namespace

PlayerView::PlayerView()
    : RunningHash(zen::Animator::StringToHash("Running")),
      RunningIndexHash(zen::Animator::StringToHash("RunningIndex")),
      BoxingHash(zen::Animator::StringToHash("Boxing")),
      BoxingIndexHash(zen::Animator::StringToHash("BoxingIndex")),
      AttackHash(zen::Animator::StringToHash("Attack")),
      ArcherHash(zen::Animator::StringToHash("Archer")),
      WalkHash(zen::Animator::StringToHash("Walk")),
      WalkIndexHash(zen::Animator::StringToHash("WalkIndex")),
      AttackIndexHash(zen::Animator::StringToHash("AttackIndex")),
      GoToNormalHash(zen::Animator::StringToHash("GoToNormal")) {}

PlayerView::PlayerView(const PlayerView& o) = default;

void PlayerView::RegisterMessages(zen::MessageTable&) {}

PlayerView* PlayerView::AttachTo(zen::GameObject& root) {
  if (PlayerView* existing = root.GetComponent<PlayerView>()) return existing;
  PlayerView* v = root.AddComponent<PlayerView>();
  zen::Transform& t = root.transform();
  if (zen::Transform* body = Child(t, "Body")) {
    v->rb = body->gameObject().GetComponent<zen::Rigidbody>();
    v->source = body->gameObject().GetComponent<zen::AudioSource>();
  }
  if (zen::Transform* character = Child(t, "Body/Character")) {
    v->anim = character->gameObject().GetComponent<zen::Animator>();
    if (SoldierLook* look = character->gameObject().GetComponent<SoldierLook>()) {
      if (!look->bodyRenderers.empty()) v->skinnedMeshRenderer = look->bodyRenderers.front();
      v->otherRenderers = look->otherRenderers;
      v->otherSelfMaterial = look->otherSelfMaterial;
      v->otherOpponentMaterial = look->otherOpponentMaterial;
    }
    if (zen::Transform* h1 = Child(*character, "Holder1")) {
      v->holder1 = h1;
      v->holder1Animator = h1->gameObject().GetComponent<zen::Animator>();
      v->holder2 = Child(*h1, "Holder2");
    }
  }
  if (zen::Transform* agent = Child(t, "Agent"))
    v->agent = agent->gameObject().GetComponent<zen::NavMeshAgent>();
  v->puppet = root.GetComponentInChildren<zen::Puppet>(true);
  // Hits, animation events and the ragdoll behaviour.
  if (zen::Animator* a = v->anim.get()) PlayerAnimEvent::AttachTo(a->gameObject(), *v);
  if (zen::Rigidbody* body = v->rb.get()) HitCollider::AttachTo(body->gameObject(), *v);
  if (zen::Puppet* p = v->puppet.get()) {
    PlayerPuppetBehaviour::AttachTo(p->gameObject(), *v);
    for (zen::Muscle& m : p->muscles())
      if (zen::Transform* mt = m.transform.get()) HitCollider::AttachTo(mt->gameObject(), *v);
    if (zen::Collider* standIn = p->standIn.get())
      HitCollider::AttachTo(standIn->gameObject(), *v)->strikes = false;
  }
  if (!v->rb || !v->anim || !v->agent)
    zen::Log::Warningf("PlayerView.AttachTo: '%s' lacks a body, animator or agent", root.name().c_str());
  return v;
}

zen::Transform& PlayerView::animatedCharacter() const {
  if (zen::Animator* a = anim.get()) return a->transform();
  return transform();
}

zen::Transform* PlayerView::targetRoot() const {
  if (zen::Puppet* p = puppet.get())
    if (zen::Transform* r = p->targetRoot()) return r;
  return &animatedCharacter();
}

void PlayerView::OnEnable() {
  BattleController::OnVictory.Add(this, &PlayerView::HandleVictory);
  GameController::OnGameStart.Add(this, &PlayerView::HandleGameStart);
  if (zen::Transform* h = holder1.get()) holder1InitialPosition = h->localPosition();
  if (zen::Transform* h = holder2.get()) holder2InitialPosition = h->localPosition();
  isToMove = true;
  if (zen::Puppet* p = puppet.get()) {
    p->SetPinWeight(1);
    p->SetMode(zen::Puppet::Mode::Active);
  }
}

void PlayerView::OnDisable() {
  BattleController::OnVictory.Remove(this, &PlayerView::HandleVictory);
  GameController::OnGameStart.Remove(this, &PlayerView::HandleGameStart);
}

void PlayerView::Start() {
  if (zen::NavMeshAgent* a = agent.get()) a->SetAcceleration(std::numeric_limits<float>::max());
  PlayerPuppetBehaviour* b = playerPuppetBehaviour.get();
  if (!b) return;
  // A body that topples while fighting would otherwise lie for good while its character walks on.
  if (b->onLoseBalance.IsEmpty()) b->onLoseBalance.actions.Add(this, &PlayerView::Stumble);
  // Whatever loop brings the unit to its enemy, standing again is getting up: it walks again.
  if (b->onFullRecovery.IsEmpty()) b->onFullRecovery.actions.Add(this, &PlayerView::GetUp);
}

void PlayerView::HandleGameStart() {
  if (zen::Puppet* p = puppet.get()) p->SetPinWeight(normalPinWeight);
  isToAttack = true;
  dt = 1;
}

void PlayerView::HandleVictory() {
  isToMove = true;
  isToAttack = false;
  if (isDead) return;
  if (zen::Puppet* p = puppet.get()) p->SetMode(zen::Puppet::Mode::Kinematic);
  if (zen::NavMeshAgent* a = agent.get()) a->SetEnabled(false);
  if (zen::Animator* a = anim.get()) {
    a->SetBool(WalkHash, false);
    a->SetInteger("Victory", zen::Random::Range(1, 4));
  }
}

void PlayerView::Update() {
  if (isDead) return;
  if (zen::Rigidbody* body = rb.get(); body && body->position().y < FALL_DEATH_Y) {
    Dead();
    return;
  }
  if (triggerDead) {
    triggerDead = false;
    Dead();
    return;
  }
  if (!isToAttack) return;

  const float frame = zen::Time::deltaTime();
  if (dt < 1) {
    dt += frame;
  } else {
    dt = 0;
    PlayerView* target = engagedWith.get();
    if (!target || target->isDead) FindPlayer();
    target = engagedWith.get();
    if (target && !target->isDead &&
        (target->animatedCharacter().position() - animatedCharacter().position()).Length() >
            RETARGET_DISTANCE) {
      Controller* hub = Controller::self.get();
      if (!hub) return;
      if (PlayerController* players = hub->playerController.get())
        if (PlayerView* close = players->CheckIfOpponentIsClose(*this, CLOSE_OPPONENT_DISTANCE))
          engagedWith = close;
    }
  }

  if (isHitting) {
    if (hittingDt < 1) {
      hittingDt += frame;
    } else {
      hittingDt = 0;
      isHitting = false;
    }
  }
}

void PlayerView::FixedUpdate() {
  zen::NavMeshAgent* a = agent.get();
  zen::Rigidbody* body = rb.get();
  const Vec3 shift = ragdollShift_;
  ragdollShift_ = {};
  if (!body) return;
  const Vec3 from = body->position();
  Vec3 at = from + shift;
  if (a && a->enabled()) {
    zen::Transform& agentTransform = a->transform();
    Vec3 to = agentTransform.position();
    Vec3 lead = to - at;
    lead.y = 0;
    if (lead.Length() > AGENT_LEASH) {
      to = {at.x, to.y, at.z};
      agentTransform.SetPosition(to);
    }
    const Vec3 delta = to - at;
    const float distance = delta.Length();
    // Never step past the agent: a full step from closer than one step would make the body shake
    // about a standing agent.
    if (distance > 1e-5f)
      at += delta * (std::min(movementSpeed * zen::Time::fixedDeltaTime(), distance) / distance);
  }
  if ((at - from).SqrLength() > 1e-10f) body->MovePosition(at);
}

void PlayerView::ReduceLife(int value) {
  if (isDead) return;
  hp -= float(value);
  if (hp <= 0) Dead();
}

void PlayerView::Dead() {
  if (isDead) return;
  isDead = true;
  if (zen::Animator* a = anim.get()) a->SetEnabled(false);
  if (zen::NavMeshAgent* a = agent.get()) a->SetEnabled(false);

  zen::Transform& character = animatedCharacter();
  for (zen::Transform* h : {holder1.get(), holder2.get()}) {
    if (!h) continue;
    h->SetParent(&character, true);
    SetHolderLoose(h->gameObject().GetComponent<zen::Rigidbody>(), true);
  }
  // The dead body is the ragdoll. The upright capsule would stay standing where the unit fell, and
  // every later swing through it would end on a ghost that no blow moves, never reaching the
  // living enemy behind.
  if (zen::Rigidbody* body = rb.get()) {
    static std::vector<zen::Collider*> colliders;  // kept for its capacity
    colliders.clear();
    body->gameObject().GetComponents(colliders);
    for (zen::Collider* c : colliders) c->SetEnabled(false);
  }
  // So do the guards of its weapons (a katana's, a shield's), and the hitting window closes, which
  // silences the weapons' own triggers. A weapon in hand rides the animated character, which stays
  // in its last pose where the unit died while the ragdoll lies: left on, a guard would stand there
  // in the air and stop every missile thrown past the spot for the rest of the battle.
  ResetHitting();
  {
    static std::vector<zen::Collider*> colliders;  // kept for its capacity
    colliders.clear();
    character.gameObject().GetComponentsInChildren(colliders);
    for (zen::Collider* c : colliders)
      if (c->gameObject().layer() == Layers::SHIELD) c->SetEnabled(false);
  }
  if (zen::Puppet* p = puppet.get()) {
    p->SetState(zen::Puppet::State::Dead);
    for (const zen::Muscle& m : p->muscles())
      if (zen::Collider* c = m.collider.get()) c->gameObject().SetLayer(Layers::CORPSE);
  }

  Controller* hub = Controller::self.get();
  if (!hub) return;
  {
    SoundManager* sound = SoundManager::Instance.get();
    if (sound) sound->HapticLight();
    PlayerController* players = hub->playerController.get();
    if (self) {
      if (players) players->Remove(this);
    } else {
      ScoreManager::score += KILL_SCORE;
      if (players) players->Remove(this);
      if (sound) sound->PlaySound(sound->point.get());
    }
    if (BattleController* battle = hub->battleController.get()) battle->CheckVictory();
  }
  gameObject().SendMessage("OnDead");
}

void PlayerView::SetHolderLoose(zen::Rigidbody* holder, bool loose) {
  if (!holder) return;
  holder->SetKinematic(!loose);
  // A kinematic holder tied to a dynamic hand would drag the arm about with every swing.
  auto* joint = holder->GetComponent<zen::ConfigurableJoint>();
  zen::Rigidbody* hand = joint ? joint->connectedBody() : nullptr;
  if (!hand) return;
  // The loose holder goes into the fist first: held where it happened to be in a swing, a weapon
  // would stick out of a lying body into the ground.
  if (loose) holder->transform().SetPosition(hand->transform().TransformPoint(joint->connectedAnchor()));
  joint->SetEnabled(loose);
}

void PlayerView::Stumble() {
  if (isDead || !isToAttack) return;
  Fall({}, 0);
}

void PlayerView::Fall() {
  isToMove = false;
  // A unit that lies does not walk on: a walking character leans, and the body never counts as
  // upright again.
  if (zen::Animator* a = anim.get()) a->SetBool(WalkHash, false);
  if (zen::NavMeshAgent* a = agent.get()) a->SetEnabled(false);
  gameObject().SendMessage("OnFall");
}

void PlayerView::Fall(Vec3 direction, float force) {
  if (PlayerPuppetBehaviour* b = playerPuppetBehaviour.get()) b->Fall(direction, force);
  Fall();
}

void PlayerView::GetUp() {
  isToMove = true;
  gameObject().SendMessage("OnGetUp");
}

void PlayerView::FullRecovery() { gameObject().SendMessage("OnFullRecovery"); }

void PlayerView::ReadyToHit() { gameObject().SendMessage("OnReadyToHit"); }

void PlayerView::ResetHitting() {
  hittingDt = 0;
  isHitting = false;
}

void PlayerView::SettleUnderTargetRoot() {
  zen::Transform* root = targetRoot();
  if (!root) return;
  const Vec3 at = root->position();
  if (zen::NavMeshAgent* a = agent.get()) a->transform().SetPosition(at);
  // The body follows the agent and carries the animated character. Left where it was, it would walk
  // the character on by the offset the character was drawn off it, or keep it that far behind.
  if (zen::Rigidbody* body = rb.get(); body && root->IsChildOf(body->transform())) {
    zen::Transform& bt = body->transform();
    bt.SetPosition({at.x, bt.position().y, at.z});
    root->SetPosition(at);
  }
}

void PlayerView::FollowRagdoll(Vec3 shift) {
  shift.y = 0;
  zen::Transform* root = targetRoot();
  zen::Rigidbody* body = rb.get();
  if (body && root && root->IsChildOf(body->transform())) {
    ragdollShift_ += shift;
  } else if (root) {
    root->SetPosition(root->position() + shift);
  }
}

void PlayerView::UpdateDestination(Vec3 position) {
  zen::NavMeshAgent* a = agent.get();
  if (a && a->enabled()) a->SetDestination(position);
}

void PlayerView::RotateToOpponent() {
  PlayerView* target = engagedWith.get();
  zen::Transform* root = targetRoot();
  if (!target || !root) return;
  zen::Transform* other = target->targetRoot();
  if (!other) return;
  zen::Quat r = GameBehaviour::LookAt(root->position(), other->position());
  float k = std::min(1.f, zen::Time::deltaTime() / ROTATE_TIME);
  root->SetRotation(zen::Slerp(root->rotation(), r, k));
}

void PlayerView::FindPlayer() {
  Controller* hub = Controller::self.get();
  if (!hub) return;
  if (PlayerView* t = engagedWith.get(); t && !t->isDead) return;
  BattleController* battle = hub->battleController.get();
  PlayerView* found = battle ? battle->GetClosestOpponent(*this) : nullptr;
  engagedWith = found;
  if (!found)
    if (zen::Animator* a = anim.get()) a->SetBool(RunningHash, false);
}

zen::Routine PlayerView::SetActiv() {
  co_await Wait::one;
  if (PlayerPuppetBehaviour* b = playerPuppetBehaviour.get()) b->SetEnabled(true);
  if (zen::Puppet* p = puppet.get()) p->SetMode(zen::Puppet::Mode::Active);
}
