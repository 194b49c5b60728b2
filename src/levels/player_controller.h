// Troop spawning: the catalogue of unit templates by troop type, the player's units made from the
// points of a drawn stroke (recorded as spawn steps for undo and clear), and the two lists of
// living units that the whole battle works on.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gradient.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/math.h"

class PlayerView;
class DeployButtonView;

/// One in the game scene, reached through `Controller::self->playerController`.
class PlayerController : public zen::Behaviour {
 public:
  /// Resource path prefix of the unit templates: troop type i is PREFAB_PATH + playerPrefabNames[i].
  static constexpr const char* PREFAB_PATH = "Prefabs/Players/";
  /// Resource path of the sorcerer's poison flask.
  static constexpr const char* POISON_PATH = "Prefabs/Poison";

  /// Unit template name of each troop type (scene-set; the troop roster's order).
  std::vector<std::string> playerPrefabNames;
  /// The player's units that are alive.
  std::vector<zen::Ref<PlayerView>> selfPlayers;
  /// One entry per spawn step: the units created from one stroke.
  std::vector<std::vector<zen::Ref<PlayerView>>> steps;
  /// Per spawn step, the troop button the stroke was drawn with.
  std::vector<zen::Ref<DeployButtonView>> buttons;
  /// Per spawn step, the ink it cost (its number of points).
  std::vector<int> inkUsed;
  /// The opposing units that are alive.
  std::vector<zen::Ref<PlayerView>> opponentPlayerViews;
  /// Templates loaded so far, by troop type.
  std::map<int, zen::GameObject*> loadedPrefabs;
  /// Main material of the player's units and of opposing units (scene-set).
  std::shared_ptr<zen::Material> selfPlayerMaterial;
  std::shared_ptr<zen::Material> opponentPlayerMaterial;
  /// Trail colours of the arrows shot by the player's and by the enemy's units.
  zen::Gradient selfColor;
  zen::Gradient opponentColor;

  /// Switches multi-touch off (drawing sees one touch) and serves UIButton::hasOwnUnits.
  void Start() override;
  void OnDestroy() override;

  /// The template of troop type `index`, loaded on first request and kept for the scene;
  /// nullptr (with a log line) for an unknown type.
  zen::GameObject* GetPrefab(int index);
  /// The poison flask template, loaded on first read and kept.
  zen::GameObject* PoisonPrefab();

  /// One own unit per point, all at once; records the stroke as a spawn step (none when empty).
  void Spawn(int playerIndex, const std::vector<zen::Vec3>& positions);
  /// One unit at a single position, scaled in over 0.4 s; records no step.
  void Spawn(int playerIndex, zen::Vec3 position);
  /// Removes the last spawn step and gives its ink back to its button and to the drawing.
  void Undo();
  /// Removes every own unit and gives all ink back.
  void Clear();
  /// The first living enemy of `playerView` whose animated character is within `minDistance`.
  PlayerView* CheckIfOpponentIsClose(PlayerView& playerView, float minDistance);

  /// Removes a unit from whichever list holds it (a unit leaves its list when it dies).
  void Remove(PlayerView* playerView);

 private:
  zen::GameObject* poisonPrefab_ = nullptr;
};
