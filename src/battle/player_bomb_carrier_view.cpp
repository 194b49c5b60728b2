/*
 * Walks a unit to its engaged enemy and blows it up on arrival. Update handles the approach and
 * hands over to StrikeStep within minDistanceToAttack, which swings and sets off the bomb in the
 * same call through BlustBomb. BombCarrierView::BlastTheBomb then does all the harm: it throws the
 * enemies in range, takes their life, throws and kills the carrier, and last throws its own side.
 * The blasted flag makes any later call do nothing.
 */
#include "battle/player_bomb_carrier_view.h"

#include "battle/hit_collider.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/player_view.h"
#include "core/controller.h"
#include "levels/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/render/particle_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/messages.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/tween/tweens.h"
#include "services/sound_manager.h"
#include "util/game_behaviour.h"

namespace {

constexpr float FACE_TIME = 0.3f;

// Direction of a throw from one unit to another. The height is replaced after normalizing, so the
// throw always has some lift and may be slightly longer than 1.
zen::Vec3 Away(const PlayerView& from, const PlayerView& to) {
  zen::Vec3 d = (to.animatedCharacter().position() - from.animatedCharacter().position()).Normalized();
  d.y = zen::Random::Range(0.1f, 1.f);
  return d;
}

}  // namespace

void PlayerBombCarrierView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnDead", &PlayerBombCarrierView::OnDead);
}

void PlayerBombCarrierView::OnEnable() {
  if (!playerView) playerView = GetComponent<PlayerView>();
}

// PlayerPuppetBehaviour triggers onFullRecovery at the end of a recovery. GetUp is added only when
// no action is set there, so existing ones are neither joined nor doubled.
void PlayerBombCarrierView::Start() {
  PlayerView* v = playerView.get();
  PlayerPuppetBehaviour* ragdoll = v ? v->playerPuppetBehaviour.get() : nullptr;
  if (ragdoll && ragdoll->onFullRecovery.IsEmpty())
    ragdoll->onFullRecovery.actions.Add(v, &PlayerView::GetUp);
}

void PlayerBombCarrierView::Update() {
  PlayerView* v = playerView.get();
  if (!v || v->isDead || !v->isToAttack) return;
  PlayerView* enemy = v->engagedWith.get();
  if (!enemy || enemy->isDead) return;
  zen::Transform* own = v->targetRoot();
  zen::Transform* other = enemy->targetRoot();
  if (!v->isToMove) v->UpdateDestination(own->position());  // knocked over: do not walk on
  const PlayerPuppetBehaviour* ragdoll = v->playerPuppetBehaviour.get();
  // fullyRecovered goes false at a fall and returns when recovery completes, so a carrier lying or
  // rising neither walks nor sets off its bomb. A unit without a ragdoll passes.
  if ((ragdoll && !ragdoll->fullyRecovered) || !v->weaponHoldingPosition) return;
  if (zen::Distance(other->position(), own->position()) <= minDistanceToAttack) {
    StrikeStep(*v, *enemy);
    return;
  }
  if (v->isHitting) return;
  zen::NavMeshAgent* agent = v->agent.get();
  if (agent && !agent->enabled()) agent->SetEnabled(true);
  v->RotateToOpponent();
  v->UpdateDestination(other->position());
  if (zen::Animator* a = v->anim.get()) a->SetBool(v->WalkHash, true);
  // Leaves no interval to wait out, so the bomb goes off in the first frame within reach.
  dt = 1;
}

void PlayerBombCarrierView::StrikeStep(PlayerView& v, PlayerView& enemy) {
  if (zen::NavMeshAgent* agent = v.agent.get(); agent && agent->enabled()) agent->SetEnabled(false);
  if (zen::Animator* a = v.anim.get()) a->SetBool(v.WalkHash, false);
  if (dt < 1) {
    dt += zen::Time::deltaTime() / v.currentAttackInterval;
    return;
  }
  zen::Transform* own = v.targetRoot();
  zen::Tweens::Rotate(own, GameBehaviour::LookAt(own->position(), enemy.targetRoot()->position()), FACE_TIME);
  v.isHitting = true;
  if (zen::Animator* weapon = v.holder1Animator.get(); weapon && weapon->enabled()) {
    weapon->SetInteger(v.AttackIndexHash, SWING_INDEX);
    weapon->SetTrigger(v.AttackHash);
  }
  // Set off at once, not by an event of the swing's clip.
  BlustBomb();
}

// The carried particle stops even when there is no bomb to set off.
void PlayerBombCarrierView::BlustBomb() {
  if (zen::ParticleSystem* p = carrierBombParticle.get()) p->Stop();
  zen::GameObject* bomb = carrierBomb.get();
  PlayerView* v = playerView.get();
  if (!bomb || !v) return;
  if (auto* b = bomb->GetComponent<BombCarrierView>()) b->BlastTheBomb(*v, bombBlastAffectRange);
}

// Does not call BlustBomb, so this message by itself causes no blast.
void PlayerBombCarrierView::OnDead() {
  if (zen::ParticleSystem* p = carrierBombParticle.get()) p->Stop();
  if (zen::GameObject* bomb = carrierBomb.get()) bomb->transform().SetLocalRotation(zen::Quat{});
}

void BombCarrierView::BlastTheBomb(PlayerView& p, float r) {
  if (blasted) return;
  // Set before anything else, so a call made while the blast is killing units returns at once.
  blasted = true;
  zen::Log::Infof("htis player name %s", p.name().c_str());
  if (zen::Animator* weapon = p.holder1Animator.get()) weapon->SetTrigger(p.AttackHash);
  if (zen::ParticleSystem* ps = bombBlastParticle.get()) {
    // The blast stays where the bomb went off, whatever the carrier's body does next.
    ps->transform().SetParent(nullptr, true);
    // Activated after being detached, so the effect plays even if its object or the carrier was
    // inactive.
    ps->gameObject().SetActive(true);
    ps->Play();
  }
  if (SoundManager* sound = SoundManager::Instance.get()) {
    sound->PlaySound(blastSound.get());
    sound->HapticHeavy();
  }
  Controller* hub = Controller::self.get();
  PlayerController* players = hub ? hub->playerController.get() : nullptr;
  // Without the unit lists nobody else can be hit, but the carrier still dies.
  if (!players) {
    p.Dead();
    return;
  }
  // Read before the carrier is thrown, so its flight cannot shift the centre used for its own
  // side.
  const zen::Vec3 bombAt = transform().position();
  // The lists change as units die: the blast walks copies of them.
  static std::vector<zen::Ref<PlayerView>> opponents, own;
  opponents.assign(players->opponentPlayerViews.begin(), players->opponentPlayerViews.end());
  own.assign(players->selfPlayers.begin(), players->selfPlayers.end());
  attackList.clear();
  for (const auto& ref : opponents) {
    PlayerView* e = ref.get();
    if (!e) continue;
    // Enemies are measured from the carrier's character, its own side from the bomb. Within r the
    // force is the same at any distance.
    const float d = zen::Distance(e->animatedCharacter().position(), p.animatedCharacter().position());
    if (d > r) continue;
    zen::Log::Infof("force oponent %sforce %g", e->name().c_str(), double(d / r * blastActionForce));
    e->Fall(Away(p, *e), blastActionForce);
    attackList.emplace_back(e);
  }
  // Life is taken in a second pass, after every enemy in range has been thrown. The references are
  // tested again, as a unit may be gone by then.
  for (const auto& ref : attackList)
    if (PlayerView* e = ref.get()) e->ReduceLife(maxAffectOnOpponentHp);
  // Thrown backwards, against the way the bomb faces.
  p.Fall(transform().forward() * -1.f, CARRIER_FORCE);
  p.Dead();
  for (const auto& ref : own) {
    PlayerView* f = ref.get();
    // The carrier may be in this list too and has already been thrown.
    if (!f || f == &p) continue;
    if (zen::Distance(f->animatedCharacter().position(), bombAt) > r) continue;
    f->Fall(Away(p, *f), blastActionForce);
  }
  opponents.clear();
  own.clear();
}
