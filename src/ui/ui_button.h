// The one component through which the game's buttons act: each operation checks the game phase
// where it must and forwards to the part that does the work. Holds no state between presses.
// The troop, undo and clear operations arrive with the deploy bar and the spawning.
#pragma once

#include <functional>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

class DeployButtonView;

/// Button operations bound in the scene.
class UIButton : public zen::Behaviour {
 public:
  /// Whether an own unit stands on the field (the troop spawning installs it: its unit list is
  /// not empty). Empty while the scene has no spawning, so no unit can exist.
  static inline std::function<bool()> hasOwnUnits;

  /// Ignored during a battle or after it; otherwise button sound, light haptic and DoPlay.
  void Play();
  /// Starts the battle when at least one own unit has been placed.
  void Go();
  /// The menu's shop panel (the menu installs it); a locked shop-only troop button opens it.
  static inline std::function<void()> openShop;

  /// A troop button: selects it and arms drawing when it is unlocked and has ink; a locked
  /// shop-only button (index 8 and above) opens the shop.
  void Draw(DeployButtonView* deployButtonView);
  /// Undoes the last stroke.
  void Undo();
  /// Removes every own unit.
  void ClearPlayer();
  /// DoReplay of the game flow.
  void Replay();
  /// DoRevive of the game flow.
  void Revive();
  /// DoReset, then the scene is loaded again behind the fade.
  void Home();
  /// The same as Home.
  void NextLevel();
  /// The back action of the navigation.
  void Back();

  // Menu, settings and social.
  /// Toggles the menu's settings group; sound.
  void Settings();
  void CloseSettingsButton();
  void ShowHome();
  /// Switches the sound effects on or off, remembered across runs.
  void ToggleSound();
  /// The menu's shop panel; sound.
  void OpenShop();
  void CloseShop();
  /// The character shop page.
  void Purchase();
  void Achievements();
  void Leaderboard();
  /// Shares a screenshot.
  void Share();
  /// Remembers the rating, hides the rate button and opens the store page.
  void Rate();
  /// Opens the game's social page.
  void Like();

  // Coins and rewarded videos.
  /// Coins +50 and the notice "50 COINS!".
  void GiveCoin();
  /// The daily free gift: coins +25, the notice "25 COINS!", the gift's clock and first-time flag.
  void FreeGift();
  /// Coins +1000 (a test button).
  void GiveTestCurrency();
  /// Reports the unlock; nothing else.
  void UnlockItem(bool isBall);
  /// A video for 50 coins, without an availability check.
  void WatchAd();
  /// Game over: a video for triple coins (Next(true) of the screen on reward).
  void WatchToEarnTripleCoin();
  /// Game over after a defeat: a video to skip the level.
  void WatchToSkipLevel();
  /// A video for a revive.
  void Skip();
  /// The "Out of Ink!" offer of three more units for a video.
  void OpenWatchToAddThreeInkPopup();
  /// The coin-offer box.
  void PurchasePopUp();
  /// Sound only; the panels of these buttons are switched by their own bindings.
  void More();
  void Rank();
  void OpenFreeGiftPanel();
  void OpenCharacterGiftPanel();
  void PlayButtonSound();
  /// Deactivate the given object.
  void DeactiveButton(zen::GameObject* g);
  void DisableButton(zen::GameObject* b);
};
