/*
 * Creates units from troop templates and keeps the records needed to take them back. Spawning a
 * stroke appends one entry each to `steps`, `buttons` and `inkUsed`, so one index describes the
 * same stroke in all three; they must grow and shrink together. Undo pops the last entry of each,
 * Clear empties them. The units also stand in `selfPlayers`, which CheckIfOpponentIsClose searches
 * for opposing units and Remove prunes without touching `steps`. A missing DrawController only
 * skips the drawing's share of the work.
 */
#include "levels/player_controller.h"

#include <algorithm>

#include "battle/player_view.h"
#include "battle/soldier_builder.h"
#include "core/controller.h"
#include "levels/deploy_button_view.h"
#include "levels/draw_controller.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/world.h"
#include "platform/tween/tweens.h"
#include "ui/ui_button.h"

namespace {
DrawController* Drawing() {
  Controller* hub = Controller::self.get();
  return hub ? hub->drawController.get() : nullptr;
}

void DestroyMarkers(DrawController* draw) {
  if (!draw) return;
  for (auto& m : draw->debugCubeList) zen::Destroy(m.get());
  draw->debugCubeList.clear();
}

// A unit's object: the root of its template instance, which holds its PlayerView.
zen::GameObject* UnitObject(PlayerView* view) { return view ? &view->gameObject() : nullptr; }

// Drops every entry that refers to `view`. A null `view` matches the entries whose own get() is
// null, so those are swept out too.
void EraseRef(std::vector<zen::Ref<PlayerView>>& list, PlayerView* view) {
  list.erase(std::remove_if(list.begin(), list.end(),
                            [view](const zen::Ref<PlayerView>& r) { return r.get() == view; }),
             list.end());
}
}  // namespace

void PlayerController::Start() {
  zen::Input::SetMultiTouchEnabled(false);
  zen::Ref<PlayerController> self(this);
  // The callback holds a Ref, not a bare `this`, and tests it before use, so it answers false once
  // the controller is gone.
  UIButton::hasOwnUnits = [self] { return self && !self->selfPlayers.empty(); };
}

void PlayerController::OnDestroy() {
  // The go button's test belongs to this scene's spawning only.
  UIButton::hasOwnUnits = nullptr;
}

zen::GameObject* PlayerController::GetPrefab(int index) {
  if (auto it = loadedPrefabs.find(index); it != loadedPrefabs.end() && it->second) return it->second;
  if (index < 0 || index >= int(playerPrefabNames.size())) {
    zen::Log::Warningf("PlayerController: no troop type %d", index);
    return nullptr;
  }
  zen::GameObject* tmpl = zen::Resources::Load(PREFAB_PATH + playerPrefabNames[size_t(index)]);
  // A failed load is not stored, so the next request for this type tries again.
  if (tmpl) loadedPrefabs[index] = tmpl;
  return tmpl;
}

zen::GameObject* PlayerController::PoisonPrefab() {
  if (!poisonPrefab_) poisonPrefab_ = zen::Resources::Load(POISON_PATH);
  return poisonPrefab_;
}

void PlayerController::Spawn(int playerIndex, const std::vector<zen::Vec3>& positions) {
  zen::GameObject* tmpl = GetPrefab(playerIndex);
  if (!tmpl) return;
  std::vector<zen::Ref<PlayerView>> step;
  step.reserve(positions.size());
  for (const zen::Vec3& p : positions) {
    // The player's units face +z, towards the enemy.
    zen::GameObject* unit = zen::Instantiate(*tmpl, p, zen::Quat{});
    PlayerView* view = unit->GetComponentInChildren<PlayerView>(true);
    if (!view) {
      zen::Log::Warningf("PlayerController: template %s has no PlayerView", tmpl->name().c_str());
      zen::Destroy(unit);
      continue;
    }
    // `self` decides which list CheckIfOpponentIsClose searches for this unit, so it is set before
    // the unit is switched on.
    view->self = true;
    SoldierBuilder::ApplySide(*unit, true);
    unit->SetActive(true);
    selfPlayers.emplace_back(view);
    step.emplace_back(view);
  }
  // With no points, or a template without a PlayerView, there is nothing to undo, so no record is
  // added.
  if (step.empty()) return;
  DrawController* draw = Drawing();
  buttons.emplace_back(draw ? draw->currentDeployButtonView.get() : nullptr);
  inkUsed.push_back(int(positions.size()));
  steps.push_back(std::move(step));
}

void PlayerController::Spawn(int playerIndex, zen::Vec3 position) {
  if (playerIndex < 0 || playerIndex >= int(playerPrefabNames.size())) return;
  zen::GameObject* tmpl = zen::Resources::Load(PREFAB_PATH + playerPrefabNames[size_t(playerIndex)]);
  if (!tmpl) return;
  zen::GameObject* unit = zen::Instantiate(*tmpl);
  unit->transform().SetLocalPosition({position.x, 0, position.z});
  unit->transform().SetLocalRotation(zen::Quat{});
  unit->transform().SetLocalScale(zen::Vec3::Zero());
  zen::Tweens::Scale(&unit->transform(), zen::Vec3::One(), 0.4f);
  unit->SetActive(true);
  // No step is recorded, so Undo does not take this unit back; Clear does, because it works
  // through selfPlayers.
  if (PlayerView* view = unit->GetComponent<PlayerView>()) selfPlayers.emplace_back(view);
}

void PlayerController::Undo() {
  DrawController* draw = Drawing();
  DestroyMarkers(draw);
  if (!steps.empty()) {
    // The step is moved out first, since the loop below still needs its units while the three
    // records are popped at the end.
    std::vector<zen::Ref<PlayerView>> step = std::move(steps.back());
    DeployButtonView* button = buttons.back().get();
    int ink = inkUsed.back();
    if (button) {
      button->currentInk += ink;
      button->UpdateInk();
    }
    if (draw) {
      // For a stroke of 5 points the button gets 5 ink back, the total used falls by 5 and the
      // current limit rises by 5.
      draw->totalInkUsed -= ink;
      draw->currentUnitMaxInk += float(ink);
      draw->UpdateTotalInkFill();
    }
    for (auto& unit : step) {
      EraseRef(selfPlayers, unit.get());
      zen::Destroy(UnitObject(unit.get()));
    }
    steps.pop_back();
    buttons.pop_back();
    inkUsed.pop_back();
  }
  // Drawing is switched on again even when there was no step to remove, provided a troop button is
  // selected.
  if (draw && draw->currentDeployButtonView) draw->startDrawing = true;
}

void PlayerController::Clear() {
  DrawController* draw = Drawing();
  DestroyMarkers(draw);
  for (auto& unit : selfPlayers) zen::Destroy(UnitObject(unit.get()));
  selfPlayers.clear();
  for (auto& b : buttons)
    if (b) {
      // Sets the full amount instead of adding up strokes, so a button that appears in several
      // steps still ends at maxInk.
      b->currentInk = b->maxInk;
      b->UpdateInk();
    }
  inkUsed.clear();
  buttons.clear();
  if (draw) {
    draw->totalInkUsed = 0;
    draw->UpdateTotalInkFill();
    if (draw->currentDeployButtonView) draw->currentUnitMaxInk = float(draw->currentDeployButtonView->maxInk);
  }
  steps.clear();
  if (draw && draw->currentDeployButtonView) draw->startDrawing = true;
}

PlayerView* PlayerController::CheckIfOpponentIsClose(PlayerView& playerView, float minDistance) {
  const auto& list = playerView.self ? opponentPlayerViews : selfPlayers;
  zen::Animator* mine = playerView.anim.get();
  if (!mine) return nullptr;
  zen::Vec3 here = mine->transform().position();
  for (const auto& r : list) {
    PlayerView* other = r.get();
    if (!other || other->isDead || !other->anim) continue;
    if (zen::Distance(other->anim->transform().position(), here) <= minDistance) return other;
  }
  return nullptr;
}

// The caller need not know the unit's side, as erasing from a list that does not hold it changes
// nothing.
void PlayerController::Remove(PlayerView* playerView) {
  EraseRef(selfPlayers, playerView);
  EraseRef(opponentPlayerViews, playerView);
}
