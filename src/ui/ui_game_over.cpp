/*
 * Drives the end-of-battle screen, from choosing the win or fail side to paying coins, advancing
 * the unlock bar and reloading the scene. OnEnable picks the side; a victory starts the star and
 * score routines. After that the step field orders the player's presses: Next moves 1 to 2, Claim
 * moves 2 to 3, and Next then either loads the next level or goes through 4 to show unlock
 * progress. Two flags gate Next: isCounting_ makes a press cut a count short, and
 * isToWaitForReward blocks presses while coins are being paid.
 */
#include "ui/ui_game_over.h"

#include <cmath>

#include "battle/battle_controller.h"
#include "battle/player_view.h"
#include "core/controller.h"
#include "core/navigation.h"
#include "core/wait.h"
#include "economy/score_manager.h"
#include "economy/store_manager.h"
#include "levels/deploy_button_view.h"
#include "levels/level_controller.h"
#include "levels/player_controller.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/routine.h"
#include "platform/scene/time.h"
#include "services/rate_service.h"
#include "services/social_service.h"
#include "services/sound_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_game_currency_balance.h"
#include "ui/ui_game_over_score.h"
#include "util/actions.h"

namespace {

constexpr zen::Vec3 kOne{1, 1, 1};
constexpr zen::Vec3 kStarPop{1.5f, 1.5f, 1.5f};
constexpr zen::Vec3 kLabelPop{2, 2, 2};
constexpr float kStarZoom = 0.2f;
constexpr float kPulse = 0.1f;
constexpr float kScoreCount = 1.f;
constexpr float kCoinCount = 0.5f;
constexpr float kFill = 0.3f;
// Troop buttons from this index on are sold in the shop, never unlocked by progress.
constexpr int kFirstShopButton = LevelController::MAX_PROGRESS_UNLOCK_INDEX + 1;

// This overload switches the object itself; the template below switches the object that owns a
// component. Both ignore empty handles, so optional parts of the screen can stay unassigned.
void Show(const zen::Ref<zen::GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}

template <class C>
void Show(const zen::Ref<C>& c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

LevelController* Levels() {
  Controller* hub = Controller::self.get();
  return hub ? hub->levelController.get() : nullptr;
}

SoundManager* Sound() { return SoundManager::Instance.get(); }

// Takes a pointer to member so that the source is read only after the manager is known to exist.
void Play(zen::Ref<zen::AudioSource> SoundManager::*source) {
  if (SoundManager* m = Sound()) m->PlaySound((m->*source).get());
}

// The label handle is copied into the sink, which may outlive this call, and is tested at each
// write.
Actions::TextSink Into(const zen::Ref<zen::Text>& label) {
  return [label](const std::string& s) {
    if (label) label->SetText(s);
  };
}

}  // namespace

// A newer screen replaces the older one unconditionally, which is why OnDestroy clears the handle
// only if it still points to itself.
void UIGameOver::Awake() { Instance = this; }

void UIGameOver::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

// The bounds are exclusive: 6 of 10 survivors give three stars, 5 of 10 give two, and 2 of 10 give
// one.
int UIGameOver::StarsFor(int survivors, int before) {
  float r = float(survivors) / float(before);  // 0/0 is not a number: one star
  if (r > 0.5f) return 3;
  if (r > 0.2f) return 2;
  return 1;
}

void UIGameOver::OnEnable() {
  // Both sides are hidden first so that a screen enabled again shows nothing from its last use.
  // Without a battle controller the result counts as a defeat.
  Show(win, false);
  Show(fail, false);
  Controller* hub = Controller::self.get();
  BattleController* battle = hub ? hub->battleController.get() : nullptr;
  if (battle && battle->selfVictory) {
    Show(win, true);
    ShowWinStuffs();
    Show(tripleRewardAdButton, true);
    if (nextButton) StartCoroutine(WaitAndActive(zen::Ref<zen::GameObject>(&nextButton->gameObject())));
  } else {
    Play(&SoundManager::lost);
    if (SoundManager* m = Sound()) m->HapticFail();
    Show(fail, true);
    Show(skipLevelButton, true);
    Show(retryLevelButton, true);
  }
  RateService* rate = RateService::Instance.get();
  if (rate && rate->IsToShowDailyRating()) rate->ShowRatingPopUp();
}

void UIGameOver::ShowWinStuffs() {
  LevelController* levels = Levels();
  int i = levels ? levels->GetLastLockedDeployButtonIndex() : -1;
  // Only troops earned by progress qualify: -1 means nothing is locked or there are no levels, and
  // an index from kFirstShopButton on belongs to the shop.
  unlockableUnits = i >= 0 && i < kFirstShopButton;
  Show(progress, true);
  Show(newObj, false);
  Show(celebration, true);
  // Reading levels is valid here because unlockableUnits can only be true when it is non-null.
  if (unlockableUnits && unlockableImage && i < int(levels->buttons.size())) {
    DeployButtonView* b = levels->buttons[size_t(i)].get();
    if (b && b->image) {
      unlockableImage->sprite = b->image->sprite;
      unlockableImage->color = b->image->color;
    }
  }
  // Copied before CountScore starts, since that routine counts up to totalScore.
  totalScore = ScoreManager::score;
  // A victory is where a best score is recorded (and reaches the leaderboard) and achievements met.
  if (ScoreManager* s = ScoreManager::Instance.get()) {
    s->SetBestScore([](bool) {});
    UIGameOverScore::UpdateBestScore(s->GetBestScore());
  }
  SocialService::UnlockAchievement();
  StartCoroutine(ShowStar());
  StartCoroutine(CountScore());
  if (SoundManager* m = Sound()) m->HapticSuccess();
  Play(&SoundManager::win);
  isToWaitForReward = false;
}

zen::Routine UIGameOver::ShowStar() {
  Controller* hub = Controller::self.get();
  PlayerController* players = hub ? hub->playerController.get() : nullptr;
  LevelController* levels = Levels();
  int survivors = players ? PlayerView::CountAlive(players->selfPlayers) : 0;
  star = StarsFor(survivors, levels ? levels->playersBeforeGame : 0);
  // Limited by the stars earned and by the objects assigned, so a shorter list is not overrun.
  // Each star grows, shrinks back and pauses before the next begins.
  for (int i = 0; i < star && i < int(stars.size()); ++i) {
    zen::GameObject* s = stars[size_t(i)].get();
    if (!s) continue;
    Play(&SoundManager::point);
    co_await Actions::ZoomTo(s, kStarPop, kStarZoom);
    co_await Actions::ZoomTo(s, kOne, kStarZoom);
    co_await Wait::pointTwo;
  }
}

zen::Routine UIGameOver::Pulse(zen::Ref<zen::GameObject> label) {
  co_await Actions::ZoomTo(label.get(), kLabelPop, kPulse);
  co_await Actions::ZoomTo(label.get(), kOne, kPulse);
}

zen::Routine UIGameOver::CountScore() {
  isCounting_ = true;
  co_await Actions::Count(Into(score), totalScore, kScoreCount);
  // Cleared before the pulse, so a press during the pulse advances the screen instead of being
  // spent on ending the count.
  isCounting_ = false;
  if (score) co_await Pulse(zen::Ref<zen::GameObject>(&score->gameObject()));
}

zen::Routine UIGameOver::CountCoin() {
  isCounting_ = true;
  co_await Actions::Count(Into(coinScore), COINS, kCoinCount);
  isCounting_ = false;
  if (coinScore) co_await Pulse(zen::Ref<zen::GameObject>(&coinScore->gameObject()));
}

zen::Routine UIGameOver::CountZoomInOut() {
  if (score) co_await Pulse(zen::Ref<zen::GameObject>(&score->gameObject()));
}

// Each press does one thing at most. While a reward is pending it is ignored; while a number is
// counting it only stops the count; otherwise it advances by step. Step 2 has no branch here
// because only Claim leaves it.
void UIGameOver::Next(bool isToGiveTrippleCoin) {
  if (isToWaitForReward) return;
  if (SoundManager* m = Sound()) m->HapticLight();
  if (isCounting_) {
    isCounting_ = false;
    // Stops all routines of this component, not just the count, so anything started here that must
    // survive a press cannot be one of them.
    StopAllCoroutines();
    StartCoroutine(CountZoomInOut());
    return;
  }
  if (step == 1) {
    step = 2;
    Show(step1, false);
    Show(step2, true);
    StartCoroutine(CountCoin());
    Show(claimButton, true);
    Show(nextButton, false);
    return;
  }
  if (step == 3) {
    // Set before GiveCoin starts; that routine clears it after its one-second wait, so a quick
    // second press cannot leave step 4 early.
    isToWaitForReward = true;
    Show(tripleRewardAdButton, false);
    Show(nextButton, true);
    StartCoroutine(GiveCoin(isToGiveTrippleCoin));
    // With a troop still to unlock, the bar is shown and one more press is needed; otherwise the
    // level loads at once.
    if (unlockableUnits) {
      step = 4;
      Show(step1, false);
      Show(step2, false);
      Show(step3, true);
      IncreaseProgress();
    } else {
      LoadNextLevel();
    }
    return;
  }
  if (step == 4) LoadNextLevel();
}

void UIGameOver::Claim() {
  if (SoundManager* m = Sound()) m->HapticLight();
  // The step test makes the payment happen once: it moves to 3 below, so a repeated press gets no
  // further than the haptic.
  if (step != 2) return;
  Show(coinEffect, true);
  StoreManager::GiveProduct(StoreManager::DEFAULT_VIRTUAL_CURENCY, COINS);
  coinsPaid_ += COINS;
  Show(claimButton, false);
  Show(nextButton, true);
  Show(step2, false);
  step = 3;
}

zen::Routine UIGameOver::GiveCoin(bool isToGiveTripleCoin) {
  Show(coinEffect, true);
  Play(&SoundManager::coinEffect);
  int coins = isToGiveTripleCoin ? TRIPLE_COINS : COINS;
  StoreManager::GiveProduct(StoreManager::DEFAULT_VIRTUAL_CURENCY, coins);
  coinsPaid_ += coins;
  co_await Wait::one;
  // The hub is looked up after the wait, since it may have changed during that second.
  Controller* hub = Controller::self.get();
  UIController* ui = hub ? hub->uiController.get() : nullptr;
  if (ui && ui->gameCurrencyBalance) ui->gameCurrencyBalance->ManualUpdateCurrency();
  isToWaitForReward = false;
}

void UIGameOver::IncreaseProgress() {
  float current = zen::Prefs::GetFloat(PROGRESS, 0.f);
  // A damaged value restarts the bar rather than unlocking or sticking.
  if (!std::isfinite(current) || current < 0.f || current >= 1.f) current = 0.f;
  float target = current + PROGRESS_STEP;
  if (target >= 1.f) {
    // The routine only animates and unlocks; the stored value is written here, so progress is kept
    // even if the animation is cut off. Reaching 1 stores 0, and any excess is dropped rather than
    // carried over.
    StartCoroutine(Unlock(current, target));
    zen::Prefs::SetFloat(PROGRESS, 0.f);
  } else {
    StartCoroutine(IE_IncreaseFillAmount(current, target));
    zen::Prefs::SetFloat(PROGRESS, target);
  }
}

zen::Routine UIGameOver::Unlock(float currentAmount, float targetAmount) {
  LevelController* levels = Levels();
  // The index is taken before the animation and reused after it, so the troop unlocked is the one
  // that was next when the bar began to fill.
  int i = levels ? levels->GetLastLockedDeployButtonIndex() : -1;
  if (i < 0) {
    co_await zen::NextFrame{};
    co_return;
  }
  co_await IE_IncreaseFillAmount(currentAmount, targetAmount);
  Show(progress, false);
  Show(newObj, true);
  // The level controller is fetched again because the pointer from before the wait may no longer
  // be valid.
  if (LevelController* l = Levels()) l->UnlockDeployButton(i);
}

zen::Routine UIGameOver::IE_IncreaseFillAmount(float currentAmount, float i) {
  float t = 0;
  while (t < 1) {
    t += zen::Time::deltaTime() / kFill;
    // The outer clamp keeps the bar at full when the target exceeds 1; the inner one stops a long
    // frame from overshooting the target. At 0.1 s per frame the fill takes about three steps.
    if (progressFill) progressFill->fillAmount = zen::Clamp01(zen::Lerp(currentAmount, i, zen::Clamp01(t)));
    co_await zen::NextFrame{};
  }
}

// Hides the object for three seconds. On a win this delays the next button so that the stars and
// score are seen first.
zen::Routine UIGameOver::WaitAndActive(zen::Ref<zen::GameObject> objToActive) {
  Show(objToActive, false);
  co_await Wait::three;
  Show(objToActive, true);
}

void UIGameOver::LoadNextLevel() {
  if (Navigation* n = Navigation::Instance.get()) n->LoadScene(0, true, 0);
}
