/*
 * Pushes score values into the paired game-over labels through static calls on the current
 * Instance, where each label of a pair is optional and a missing one is skipped.
 */
#include "ui/ui_game_over_score.h"

#include <cstdio>
#include <string>

void UIGameOverScore::Awake() {
  if (!Instance) Instance = this;
}

zen::Text* UIGameOverScore::UpdateCurrentScore(double score) {
  UIGameOverScore* s = Instance.get();
  if (!s) return nullptr;
  char buf[32];
  // %g drops trailing zeros, so 12.0 shows as "12" and 2.50 as "2.5".
  std::snprintf(buf, sizeof buf, "%g", score);
  if (s->currentScoreText) s->currentScoreText->SetText(buf);
  if (s->currentScoreText2) s->currentScoreText2->SetText(buf);
  return s->currentScoreText.get();
}

zen::Text* UIGameOverScore::UpdateBestScore(int score) {
  UIGameOverScore* s = Instance.get();
  if (!s) return nullptr;
  std::string text = "BEST " + std::to_string(score);
  if (s->bestScoreText) s->bestScoreText->SetText(text);
  if (s->bestScoreText2) s->bestScoreText2->SetText(text);
  return s->bestScoreText.get();
}
