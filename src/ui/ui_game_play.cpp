/*
 * Feeds the in-game labels and marks the battle as running once the page starts. The page pulls
 * its score from ScoreManager when UpdateScore is called, while the score and balance labels are
 * pushed values through static calls on their newest instance. Those calls skip a missing instance
 * or label, so callers need no check of their own.
 */
#include "ui/ui_game_play.h"

#include <cmath>
#include <cstdio>

#include "core/global_data.h"
#include "economy/score_manager.h"
#include "services/sound_manager.h"

void UIGamePlay::OnEnable() { Instance = this; }
void UIGamePlay::Start() { GlobalData::isInGamePlay = true; }

void UIGamePlay::UpdateScore() {
  if (score) score->SetText(std::to_string(ScoreManager::score));
}

void UIGamePlay::OnUIDisabling(PageCallback isFinished) {
  if (isFinished) isFinished(true);
}

void UIGamePlay::GoToGameOver() {
  if (SoundManager* m = SoundManager::Instance.get()) m->PlaySound(m->button.get());
}

void UIGamePlayScore::Awake() { Instance = this; }

std::optional<std::string> UIGamePlayScore::UpdateCurrentScore(double score) {
  UIGamePlayScore* self = Instance.get();
  if (!self || !self->currentScoreText) return std::nullopt;
  // General number format: whole numbers without decimals.
  char buf[32];
  // Fifteen significant digits keep large scores out of exponent form: 1234567 prints in full,
  // where plain %g would give 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%.15g", score);
  self->currentScoreText->SetText(buf);
  return self->currentScoreText->text();
}

std::optional<std::string> UIGamePlayScore::UpdateBestScore(int score) {
  UIGamePlayScore* self = Instance.get();
  if (!self || !self->bestScoreText) return std::nullopt;
  self->bestScoreText->SetText(std::to_string(score));
  return self->bestScoreText->text();
}

void UIGamePlayCurrency::UpdateCurrency(int balance) {
  if (UIGamePlayCurrency* self = Instance.get(); self && self->currencyText)
    self->currencyText->SetText(std::to_string(balance));
}

void UIGameplayGemsCurrency::UpdateCurrency(int balance) {
  if (UIGameplayGemsCurrency* self = Instance.get(); self && self->currencyText)
    self->currencyText->SetText(std::to_string(balance));
}
