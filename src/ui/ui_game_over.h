// The game-over screen: after a victory it counts the score up, reveals one to three stars by the
// share of the army that survived, pays coins (tripled by a video) and advances the progress that
// unlocks the next troop type; after a defeat it offers a retry and a skip by video. A small step
// machine driven by the next and claim buttons and by timed routines on this component.
#pragma once

#include <vector>

#include "platform/canvas/button.h"
#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

/// The screen's component; lives until the scene is loaded again.
class UIGameOver : public zen::Behaviour {
 public:
  /// The newest screen (always taken over at creation).
  static inline zen::Ref<UIGameOver> Instance;
  /// Settings key of the unlock progress (a float, 0 to below 1).
  static constexpr const char* PROGRESS = "progress";
  static constexpr float PROGRESS_STEP = 0.35f;
  /// Coins of the claim and of the next press at step 3; the triple-coin video pays 300 instead.
  static constexpr int COINS = 100;
  static constexpr int TRIPLE_COINS = 300;

  int totalScore = 0;
  /// Step of the victory sequence: 1 score and stars, 2 coins to claim, 3 claimed, 4 unlock progress.
  int step = 2;
  int star = 0;
  zen::Ref<zen::GameObject> coinEffect;
  /// A troop type can still be unlocked by progress.
  bool unlockableUnits = false;
  /// While true, Next is ignored: coins are being paid.
  bool isToWaitForReward = false;

  zen::Ref<zen::GameObject> win, fail, step1, step2, step3;
  /// The star images, revealed from index 0 upwards (at least 3).
  std::vector<zen::Ref<zen::GameObject>> stars;
  zen::Ref<zen::Text> score;
  zen::Ref<zen::Text> coinScore;
  zen::Ref<zen::Button> tripleRewardAdButton;
  zen::Ref<zen::Button> nextButton;
  zen::Ref<zen::GameObject> claimButton;
  zen::Ref<zen::Image> progressFill;
  zen::Ref<zen::GameObject> progress;
  zen::Ref<zen::Image> unlockableImage;
  zen::Ref<zen::GameObject> newObj;
  zen::Ref<zen::Button> skipLevelButton;
  zen::Ref<zen::Button> retryLevelButton;
  /// The firework, shown with the victory panel.
  zen::Ref<zen::GameObject> celebration;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  /// Advances the step machine; the next button passes false, the triple-coin reward true.
  void Next(bool isToGiveTrippleCoin);
  /// The next button's binding.
  void NextPressed() { Next(false); }
  /// Claims the coins of step 2.
  void Claim();
  /// Raises the unlock progress by one step; the third raise after a reset unlocks a troop type.
  void IncreaseProgress();

  /// Stars for `survivors` of `before` own units: 3 above half, 2 above a fifth, else 1.
  static int StarsFor(int survivors, int before);
  /// A count (score or coins) is running.
  bool isCounting() const { return isCounting_; }
  /// Coins this screen has paid.
  int coinsPaid() const { return coinsPaid_; }

 private:
  void ShowWinStuffs();
  zen::Routine ShowStar();
  zen::Routine CountScore();
  zen::Routine CountCoin();
  zen::Routine CountZoomInOut();
  zen::Routine Pulse(zen::Ref<zen::GameObject> label);
  zen::Routine GiveCoin(bool isToGiveTripleCoin);
  zen::Routine Unlock(float currentAmount, float targetAmount);
  zen::Routine IE_IncreaseFillAmount(float currentAmount, float i);
  zen::Routine WaitAndActive(zen::Ref<zen::GameObject> objToActive);
  void LoadNextLevel();

  bool isCounting_ = false;
  int coinsPaid_ = 0;
};
