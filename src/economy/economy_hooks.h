// The calls the wallet, the score and the character catalogue make into screens and services that
// live in other modules (loading overlay, in-game display, sound, leaderboard, ads). Those modules
// install their handlers when they come up; a hook left empty does nothing.
#pragma once

#include <functional>
#include <string>

/// Outgoing calls of the economy, installed by the UI and the services.
struct EconomyHooks {
  /// Shows the loading overlay (LoaderService::Show).
  std::function<void()> showLoader;
  /// Hides the loading overlay (LoaderService::Hide).
  std::function<void()> hideLoader;
  /// Whether the in-game display exists; the score only counts while it does.
  std::function<bool()> hasInGameDisplay;
  /// Writes the score into the in-game display's score label.
  std::function<void(int score)> showScore;
  /// Refreshes the in-game coin display at once.
  std::function<void()> refreshCoins;
  /// Plays a named sound ("celebrate").
  std::function<void(const std::string& sound)> playSound;
  /// Reports a new best score to the leaderboard (SocialService::SetScore).
  std::function<void(int score)> reportScore;
  /// Asks the ad service to initialise (AdService::Init).
  std::function<void()> initAds;

  /// The process-wide hooks.
  static EconomyHooks& Get();
  /// Clears every hook (tests, shutdown).
  static void Reset();

  // Callers use these: each does nothing while its hook is empty.
  static void ShowLoader();
  static void HideLoader();
  static bool HasInGameDisplay();
  static void ShowScore(int score);
  static void RefreshCoins();
  static void PlaySound(const std::string& sound);
  static void ReportScore(int score);
  static void InitAds();
};
