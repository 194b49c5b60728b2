/*
 * Counts the running score in a static and keeps the best score in the settings store, reaching
 * the display and the leaderboard only through EconomyHooks.
 */
#include "economy/score_manager.h"

#include "core/constant.h"
#include "economy/economy_hooks.h"
#include "platform/prefs/prefs.h"

void ScoreManager::Awake() {
  if (!Instance) Instance = this;
}

void ScoreManager::ResetScore() { score = 0; }

void ScoreManager::IncreaseScore(int) {
  if (!EconomyHooks::HasInGameDisplay()) return;
  score += 10;
  EconomyHooks::ShowScore(score);
}

int ScoreManager::GetBestScore() const { return zen::Prefs::GetInt(CONSTANT::BEST_SCORE_KEY, 0); }

void ScoreManager::SetBestScore(const std::function<void(bool)>& callback) {
  // An equal score is not a new best, so repeating the record neither reports nor stores anything.
  if (GetBestScore() >= score) return;
  EconomyHooks::ReportScore(score);
  zen::Prefs::SetInt(CONSTANT::BEST_SCORE_KEY, score);
  if (score > 5 && callback) callback(true);
}

zen::Routine ScoreManager::CelebrateBestScore() {
  isCelebrated = true;
  EconomyHooks::PlaySound("celebrate");
  co_await zen::WaitForSeconds(4.f);
}

zen::Routine ScoreManager::HideCelebration() { co_await zen::NextFrame{}; }
