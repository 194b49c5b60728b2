// A pair of current-score and best-score labels of the game-over screen.
#pragma once

#include "platform/canvas/text.h"
#include "platform/scene/component.h"

/// Static operations act on Instance and do nothing (answering none) without one.
class UIGameOverScore : public zen::Behaviour {
 public:
  static inline zen::Ref<UIGameOverScore> Instance;
  zen::Ref<zen::Text> currentScoreText, currentScoreText2, bestScoreText, bestScoreText2;

  /// Takes Instance if empty.
  void Awake() override;
  /// Both current-score labels show `score` in general format; answers the first label.
  static zen::Text* UpdateCurrentScore(double score);
  /// Both best-score labels show "BEST " and `score`; answers the first label.
  static zen::Text* UpdateBestScore(int score);
};
