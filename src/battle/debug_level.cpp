/*
 * Two test helpers. One turns a flag set from outside into a single push in the next update, the
 * other picks the opponent to show as the scene wakes.
 */
#include "battle/debug_level.h"

#include "battle/player_view.h"
#include "platform/physics/rigidbody.h"
#include "platform/puppet/muscle_collision_receiver.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

void PlayerDebug::Update() {
  if (!trigger) return;
  // Cleared before any work, so one request gives one attempt even when the unit or the body part
  // is not set.
  trigger = false;
  const zen::Vec3 forward = transform().forward();
  if (PlayerView* v = playerView.get()) v->Fall(forward, force);
  zen::Rigidbody* part = rb2.get();
  if (!part) return;
  if (auto* receiver = part->gameObject().GetComponent<zen::MuscleCollisionReceiver>())
    receiver->Hit(unpin, forward * force2, part->position() + offset);
}

std::array<bool*, DebugLevel::COUNT> DebugLevel::flags() {
  return {&activeShiledman,   &activeClubber,   &activeStoner,    &activePotionseller,   &activeMage,
          &activeArcher,      &activeSamurai,   &activeSpearman,  &activeBalloonShooter, &activeBerserker,
          &activeBombCarrier, &activeBoarRider, &activeSlenderman};
}

// With the clubber and mage flags both set this gives 1, the lower index.
int DebugLevel::Chosen() {
  const auto f = flags();
  for (int i = 0; i < COUNT; ++i)
    if (*f[size_t(i)]) return i;
  return -1;
}

void DebugLevel::Awake() {
  for (auto& o : opponents)
    if (o) o->SetActive(false);
  const int i = Chosen();
  // With no flag set the index is -1 and the opponents stay hidden.
  if (i >= 0 && opponents[size_t(i)]) opponents[size_t(i)]->SetActive(true);
}
