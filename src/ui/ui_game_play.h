// The component of the in-game page template and the small labels of the in-game display: the
// score, the best score and plain balance labels.
#pragma once

#include <optional>
#include <string>

#include "platform/anim/animator.h"
#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "ui/ui_page.h"

/// The in-game page; always takes Instance over.
class UIGamePlay : public zen::Behaviour {
 public:
  static inline zen::Ref<UIGamePlay> Instance;
  zen::Ref<zen::Animator> anim;
  zen::Ref<zen::Text> currentLevel, score, progress, killsText;
  zen::Ref<zen::Image> progressImage;
  zen::Ref<zen::GameObject> giantButtons, giantUI;

  static void RegisterMessages(zen::MessageTable& t) { t.Add("OnUIDisabling", &UIGamePlay::OnUIDisabling); }
  void OnEnable() override;
  /// The battle is running while this page exists.
  void Start() override;
  /// The score label shows ScoreManager::score.
  void UpdateScore();
  /// Ready to leave at once.
  void OnUIDisabling(PageCallback isFinished);
  /// Button sound only.
  void GoToGameOver();
};

/// The running and best score labels.
class UIGamePlayScore : public zen::Behaviour {
 public:
  static inline zen::Ref<UIGamePlayScore> Instance;
  zen::Ref<zen::Text> currentScoreText, bestScoreText;
  void Awake() override;
  /// Writes the score (a whole number without decimals); none when there is no Instance.
  static std::optional<std::string> UpdateCurrentScore(double score);
  static std::optional<std::string> UpdateBestScore(int score);
};

/// A plain coin balance label.
class UIGamePlayCurrency : public zen::Behaviour {
 public:
  static inline zen::Ref<UIGamePlayCurrency> Instance;
  zen::Ref<zen::Text> currencyText;
  void Awake() override { Instance = this; }
  static void UpdateCurrency(int balance);
};

/// A plain gem balance label (the same design).
class UIGameplayGemsCurrency : public zen::Behaviour {
 public:
  static inline zen::Ref<UIGameplayGemsCurrency> Instance;
  zen::Ref<zen::Text> currencyText;
  void Awake() override { Instance = this; }
  static void UpdateCurrency(int balance);
};

/// An information panel that can hide itself.
class UIGameInfo : public zen::Behaviour {
 public:
  static inline zen::Ref<UIGameInfo> Instance;
  void Awake() override {
    if (!Instance) Instance = this;
  }
  void Hide() { gameObject().SetActive(false); }
};
