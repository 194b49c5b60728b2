/*
 * Turns a marker into an opposing unit when it is enabled: the template comes from the scene's
 * PlayerController, and the new unit's PlayerView joins opponentPlayerViews, where the player's
 * units look for enemies. Without a controller or template nothing is created.
 */
#include "levels/opponent_spawner.h"

#include "battle/player_view.h"
#include "battle/soldier_builder.h"
#include "core/controller.h"
#include "levels/opponent_player_view.h"
#include "levels/player_controller.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

void OpponentSpawner::OnEnable() {
  Controller* hub = Controller::self.get();
  PlayerController* players = hub ? hub->playerController.get() : nullptr;
  if (!players) return;
  zen::GameObject* tmpl = players->GetPrefab(index);
  if (!tmpl) return;
  zen::Vec3 p = transform().position();
  // The marker's height is dropped, and the half turn about y makes the unit face -z, against the
  // player's units.
  zen::GameObject* unit = zen::Instantiate(*tmpl, {p.x, 0, p.z}, zen::Quat::Euler(0, 180, 0));
  unit->AddComponent<OpponentPlayerView>();
  SoldierBuilder::ApplySide(*unit, false);
  if (PlayerView* view = unit->GetComponentInChildren<PlayerView>(true))
    players->opponentPlayerViews.emplace_back(view);
  else
    zen::Log::Warningf("OpponentSpawner: template of troop %d has no PlayerView", index);
  // Switched on last, once the side and the list entry are set.
  unit->SetActive(true);
}
