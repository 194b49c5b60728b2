// Level choice and loading, level progress in the settings store, troop unlocks, the selection in
// the deploy bar and the level's battle start and end reports.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

class DeployButtonView;
class LevelView;

/// One in the game scene, reached through `Controller::self->levelController`.
class LevelController : public zen::Behaviour {
 public:
  /// Settings key of the current level index.
  static constexpr const char* LEVEL_KEY = "Level_key";
  /// Prefix of a troop type's unlock count ("item_" + (index + 1)).
  static constexpr const char* ITEM_PREFIX = "item_";
  /// Troop types 0..7 are unlocked by progress; later ones only in the shop.
  static constexpr int MAX_PROGRESS_UNLOCK_INDEX = 7;

  /// True when the last battle was left before it was decided (set by CheckVictory).
  static inline bool onRetry = false;
  /// Index of the template loaded last; outlives scene loads like onRetry.
  static inline int lastLevelIndex = 0;

  /// The level loaded in this scene.
  zen::Ref<LevelView> currentLevelView;
  /// The deploy bar in bar order; the button at position i has index i.
  std::vector<zen::Ref<DeployButtonView>> buttons;
  /// Number of level templates.
  int maxLevel = 12;
  /// Own units when the battle started.
  int playersBeforeGame = 0;
  zen::Ref<DeployButtonView> selectedButton;
  std::chrono::system_clock::time_point playStartTime;
  /// The level was picked at random because every level has been played.
  bool isPlayingRandomLevel = false;
  /// The loaded template index as decimal text.
  std::string currentLevelName;

  void OnEnable() override;
  void OnDisable() override;
  /// Unlocks the first troop type, selects the first button and loads the level.
  void Start() override;

  /// "Level_key" from the settings store (0 when absent).
  int GetCurrentLevelIndex() const;
  /// Loads and creates the current level's template at (0, 0, 30).
  void LoadLevel();
  /// The template played past the last one: any of the maxLevel templates, each equally likely.
  int RandomLevelIndex() const;
  /// Whether the troop type of `view` is not owned.
  bool IsLocked(const DeployButtonView& view) const;
  /// Gives one "item_" + (index + 1) for indices up to 7; larger ones are left to the shop.
  void UnlockDeployButton(int index);
  /// Gives a level's own troop type (one the progress never unlocks) unless it is owned, and shows
  /// it unlocked in the bar.
  void GiveLevelTroop(int index);
  /// Position of the first locked button, -1 when none is locked.
  int GetLastLockedDeployButtonIndex() const;
  /// The button before the first locked one (0 stays 0, -1 stays -1).
  int GetLastUnlockedDeployButtonIndex() const;
  /// Highlights `view` and makes it selectedButton, unless its troop type is locked.
  void Select(DeployButtonView* view);
  /// UnlockLevel when the level was skipped by video or the battle was won.
  void CheckUnlockLevel(bool isSkipedLevelWithAd);
  /// Raises "Level_key" and advances the environment.
  void UnlockLevel();

  /// Battle start: records the own units and the time, reports the level start.
  void OnGameStart();
  /// Battle end: reports the result and unlocks the next level after a victory.
  void OnVictory();
};
