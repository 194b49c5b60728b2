// The running score (ten points per fallen opposing soldier) and the best score in the settings store.
#pragma once

#include <functional>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

/// Score keeper; one per scene. The score itself is static and outlives scene reloads.
class ScoreManager : public zen::Behaviour {
 public:
  /// Set at creation when still empty (or its holder was destroyed).
  static inline zen::Ref<ScoreManager> Instance;
  /// Running score; 0 at app start and kept across levels until ResetScore.
  static inline int score = 0;
  /// Set when a best-score celebration has run.
  static inline bool isCelebrated = false;
  /// The coin display of the screen, hidden while a gift panel is open (scene-set; may be none).
  zen::Ref<zen::GameObject> rubyParent;

  void Awake() override;

  /// score := 0.
  void ResetScore();
  /// While the in-game display exists: score += 10 (whatever `s` is) and the display shows it.
  /// Without the display nothing changes.
  void IncreaseScore(int s);
  /// The best score, 0 when none is stored.
  int GetBestScore() const;
  /// When `score` beats the best score: reports it to the leaderboard, stores it, and calls
  /// `callback(true)` if it is above 5. Otherwise nothing; the callback never gets false.
  void SetBestScore(const std::function<void(bool)>& callback);

  /// Sets isCelebrated, plays the celebrate sound and lasts 4 seconds.
  zen::Routine CelebrateBestScore();
  /// Lasts one frame.
  zen::Routine HideCelebration();
};
