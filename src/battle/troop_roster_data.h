// The troop roster as data: every troop type's template name, kind, look and tuning, read from
// assets/data/troops.json. Troop type i is entry i; the first PROGRESS_TROOPS are unlocked by play,
// the rest only in the shop.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

/// What a soldier wears on its head; the main way troop types are told apart before weapons.
enum class Headgear {
  None,
  KnightHelmet,
  Hood,
  CaveHair,
  HeadGuard,
  CrestHelmet,
  NoseHelmet,
  Headband,
  StrawHat,
  HornedHelmet,
  Kabuto,
  Crown,
  WizardHat,
  Goggles,
  FurHat,
  MinerHelmet,
  PartyHat,
};

/// One troop type.
struct TroopDef {
  /// Template name: the template is "Prefabs/Players/" + name.
  std::string name;
  /// Fighting kind (which kind components and weapon it gets): "Sword", "Bow", ...
  std::string kind;
  Headgear headgear = Headgear::None;
  /// Colours of the headgear (main and trim) and of the belt buckle.
  zen::Color accent = zen::Color::White();
  zen::Color secondary = zen::Color::White();
  /// Beard colour; alpha 0 means no beard.
  zen::Color beard = zen::Color::Clear();
  /// Body size factor (1 = 1.8 m).
  float scale = 1;
  /// Speed in world units per second at which the unit follows its path.
  float movementSpeed = 5;
  /// Ink of the troop's deploy button: how many of it the player may draw in one level.
  int maxInk = 10;
};

/// Colours of one side: the body (torso, sleeves) and the other parts (trousers).
struct SideColors {
  zen::Color body = zen::Color::White();
  zen::Color other = zen::Color::White();
};

class TroopRosterData {
 public:
  /// The roster file under the assets root.
  static constexpr const char* FILE = "data/troops.json";
  /// Troop types 0 .. PROGRESS_TROOPS - 1 are unlocked by progress; later ones in the shop only.
  static constexpr int PROGRESS_TROOPS = 8;
  /// More troop types than a deploy bar and a shop could show.
  static constexpr size_t MAX_TROOPS = 64;
  /// The fighting kinds a troop may name.
  static const std::vector<std::string_view>& Kinds();

  /// Parses roster JSON. False, with one error line naming `fileName` and the offending field,
  /// when the data is bad; `out` is then left unchanged.
  static bool Parse(std::string_view text, std::string_view fileName, TroopRosterData& out);
  /// The roster from FILE, loaded on first use; an empty roster (with the error logged) when the
  /// file is missing or bad.
  static const TroopRosterData& Get();
  /// Loads FILE again (tests, tools).
  static void Reload();

  /// Troop types in deploy-bar order.
  std::vector<TroopDef> troops;
  SideColors player, enemy;
  zen::Color skin = zen::Color::White();

  /// The troop with this template name, or nullptr.
  const TroopDef* Find(std::string_view name) const;
  /// Index of the troop with this template name, or -1.
  int IndexOf(std::string_view name) const;
  /// Every troop template name in order (the scene's playerPrefabNames).
  std::vector<std::string> TemplateNames() const;
};
