/*
 * Carries the player from level to level: at start it creates the stored level, or a random one
 * once all are played, and bakes navigation around it. The stored index is the only lasting
 * progress; a win or a skip raises it, and the next LoadLevel reads it. The static retry flag and
 * last index carry a replay across scene loads. The battle start handler records the time that the
 * end handler turns into a duration.
 */
#include "levels/level_controller.h"

#include <algorithm>
#include <limits>

#include "battle/battle_controller.h"
#include "core/controller.h"
#include "core/game_controller.h"
#include "economy/store_manager.h"
#include "levels/deploy_button_view.h"
#include "levels/environment_controller.h"
#include "levels/level_data.h"
#include "levels/level_view.h"
#include "levels/player_controller.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/random.h"
#include "platform/scene/resources.h"
#include "platform/scene/world.h"
#include "services/analytics_service.h"

namespace {
std::string ItemId(int index) { return LevelController::ITEM_PREFIX + std::to_string(index + 1); }
}  // namespace

void LevelController::OnEnable() {
  // These events are static and can outlive this object, so OnDisable has to remove both handlers.
  GameController::OnGameStart.Add(this, &LevelController::OnGameStart);
  BattleController::OnVictory.Add(this, &LevelController::OnVictory);
}

void LevelController::OnDisable() {
  GameController::OnGameStart.Remove(this, &LevelController::OnGameStart);
  BattleController::OnVictory.Remove(this, &LevelController::OnVictory);
}

void LevelController::Start() {
  // This must come before Select below, which refuses a button whose troop is not owned.
  UnlockDeployButton(0);
  // On a fresh install the first button was enabled before its troop was given.
  for (auto& b : buttons)
    if (b) b->UpdateLocker(nullptr, false);
  Select(buttons.empty() ? nullptr : buttons[0].get());
  LoadLevel();
}

// A stored index below 0 (an edited or damaged store) plays the first level.
int LevelController::GetCurrentLevelIndex() const { return std::max(0, zen::Prefs::GetInt(LEVEL_KEY, 0)); }

void LevelController::LoadLevel() {
  int i = GetCurrentLevelIndex();
  isPlayingRandomLevel = false;
  // Templates are numbered from 0, so with maxLevel 12 the stored index 12 means that 0 to 11 have
  // been passed.
  if (i >= maxLevel) {
    // A retry past the end replays the template used last instead of drawing another. The flag is
    // used up here, so the load after it picks at random again.
    if (onRetry) {
      onRetry = false;
      i = lastLevelIndex;
    } else {
      isPlayingRandomLevel = true;
      i = RandomLevelIndex();
    }
  }
  currentLevelName = std::to_string(i);
  lastLevelIndex = i;
  zen::GameObject* tmpl = zen::Resources::Load(LevelData::PREFAB_PATH + currentLevelName);
  if (!tmpl) {
    zen::Log::Errorf("LevelController: no level template %s%s (its file is missing or bad)",
                     LevelData::PREFAB_PATH, currentLevelName.c_str());
    // Without a template the troop gift and the navigation bake are skipped too.
    return;
  }
  zen::GameObject* level = zen::Instantiate(*tmpl, {0, 0, LevelData::ROOT_Z}, zen::Quat{});
  level->SetName("Level_" + currentLevelName);
  currentLevelView = level->GetComponent<LevelView>();
  level->SetActive(true);
  // Only the level's own turn gives its troop; a random replay or a retry past the end does not.
  if (i == GetCurrentLevelIndex() && currentLevelView) GiveLevelTroop(currentLevelView->gives);

  // The battlefield's navigation surface is baked once the level and its scenery stand.
  for (zen::NavMeshSurface* surface : zen::FindObjectsOfType<zen::NavMeshSurface>())
    if (!surface->BuildNavMesh())
      zen::Log::Warning("LevelController: the battlefield's navigation bake failed");
}

void LevelController::GiveLevelTroop(int index) {
  // Anything up to 7 is refused, negative values included, as is an index beyond the bar. The size
  // is cast to int so that the comparison stays signed.
  if (index <= MAX_PROGRESS_UNLOCK_INDEX || index >= int(buttons.size())) return;
  const std::string id = ItemId(index);
  if (StoreManager::IsPurchased(id)) return;
  StoreManager::GiveProduct(id, 1);
  zen::Log::Infof("LevelController: level %s gives %s", currentLevelName.c_str(), id.c_str());
  // The bar shows the new troop unlocked, with its notice.
  if (DeployButtonView* b = buttons[size_t(index)].get()) b->Set(nullptr, false);
}

// The upper bound is exclusive, as LoadLevel treats maxLevel itself as past the end.
int LevelController::RandomLevelIndex() const { return zen::Random::Range(0, maxLevel); }

bool LevelController::IsLocked(const DeployButtonView& view) const {
  return !StoreManager::IsPurchased(ItemId(view.index));
}

void LevelController::UnlockDeployButton(int index) {
  if (index < 0 || index > MAX_PROGRESS_UNLOCK_INDEX) return;
  StoreManager::GiveProduct(ItemId(index), 1);
}

int LevelController::GetLastLockedDeployButtonIndex() const {
  // Scans from the front and stops at the first locked button, skipping empty slots. With 0 to 2
  // owned and 3 locked it gives 3, and the method below then gives 2.
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i] && IsLocked(*buttons[i])) return int(i);
  return -1;
}

int LevelController::GetLastUnlockedDeployButtonIndex() const {
  int i = GetLastLockedDeployButtonIndex();
  // A result of -1 means that nothing is locked, not that nothing is unlocked, so callers must
  // handle it before indexing.
  return i > 0 ? i - 1 : i;
}

void LevelController::Select(DeployButtonView* view) {
  // A locked button leaves the present highlight and selection alone. A null view gets further: it
  // clears the highlights but keeps selectedButton.
  if (view && IsLocked(*view)) return;
  for (auto& b : buttons)
    if (b && b->selected) b->selected->SetActive(false);
  if (!view) return;
  if (view->selected) view->selected->SetActive(true);
  selectedButton = view;
}

void LevelController::CheckUnlockLevel(bool isSkipedLevelWithAd) {
  // A skip counts without looking at the battle; otherwise a missing battle controller counts as
  // no victory.
  if (isSkipedLevelWithAd) {
    UnlockLevel();
    return;
  }
  Controller* hub = Controller::self.get();
  BattleController* battle = hub ? hub->battleController.get() : nullptr;
  if (battle && battle->selfVictory) UnlockLevel();
}

void LevelController::UnlockLevel() {
  // The count of levels stops at the largest index rather than wrapping to a negative one.
  const int i = GetCurrentLevelIndex();
  const int next = i < std::numeric_limits<int>::max() ? i + 1 : i;
  zen::Prefs::SetInt(LEVEL_KEY, next);
  Controller* hub = Controller::self.get();
  if (EnvironmentController* env = hub ? hub->environmentController.get() : nullptr)
    env->GetNextEnvironment(next);
}

void LevelController::OnGameStart() {
  zen::Log::Info("********** OnGameStart *************");
  Controller* hub = Controller::self.get();
  PlayerController* players = hub ? hub->playerController.get() : nullptr;
  // Taken now because the list can shrink as the battle goes on.
  playersBeforeGame = players ? int(players->selfPlayers.size()) : 0;
  playStartTime = std::chrono::system_clock::now();
  AnalyticsService::LevelStart(currentLevelName, isPlayingRandomLevel);
}

// Reads selfVictory rather than taking the event as a win, so a lost battle is reported as such
// and does not raise the level.
void LevelController::OnVictory() {
  Controller* hub = Controller::self.get();
  BattleController* battle = hub ? hub->battleController.get() : nullptr;
  double seconds = std::chrono::duration<double>(std::chrono::system_clock::now() - playStartTime).count();
  AnalyticsService::LevelFinish(battle && battle->selfVictory, currentLevelName, seconds,
                                isPlayingRandomLevel);
  CheckUnlockLevel(false);
}
