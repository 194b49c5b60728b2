#include "levels/level_view.h"

#include "battle/player_view.h"
#include "battle/soldier_builder.h"
#include "core/controller.h"
#include "levels/level_controller.h"
#include "levels/player_controller.h"
#include "platform/scene/transform.h"

namespace {
// Whether `t` and its parents up to `root` are all switched on. Descendants are enabled after
// their root, so while the root is being enabled this is the test of "active".
bool ActiveUnder(const zen::Transform* t, const zen::Transform* root) {
  for (; t && t != root; t = t->parent())
    if (!t->gameObject().activeSelf()) return false;
  return true;
}
}  // namespace

void LevelView::OnEnable() {
  std::vector<PlayerView*> units;
  for (PlayerView* v : gameObject().GetComponentsInChildren<PlayerView>(true))
    if (v->enabled() && ActiveUnder(&v->transform(), &transform())) units.push_back(v);
  opponentSize = extraSize + int(units.size());
  Controller* hub = Controller::self.get();
  LevelController* levels = hub ? hub->levelController.get() : nullptr;
  PlayerController* players = hub ? hub->playerController.get() : nullptr;
  if (levels) levels->currentLevelView = this;
  for (PlayerView* unit : units) {
    // Body and other side-coloured parts take the opponent's materials.
    SoldierBuilder::ApplySide(unit->gameObject(), false);
    if (players) players->opponentPlayerViews.emplace_back(unit);
  }
}
