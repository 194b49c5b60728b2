/*
 * Runs three panels whose flags decide when input counts. Both gift panels bring a box in when
 * enabled and open it only if isToClose is set and a gift is due. The free gift stamps its timer
 * first and pays after the opening animation, while the character gift records and gives its troop
 * before any animation. The video offer counts down in Update and reports its outcome through
 * events.
 */
#include "ui/gift_panels.h"

#include "economy/economy_hooks.h"
#include "economy/incentive_service.h"
#include "economy/purchase_manager.h"
#include "economy/score_manager.h"
#include "economy/store_manager.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "services/ad_service.h"
#include "ui/deploy_troop_picture.h"
#include "util/actions.h"

namespace {
// Does nothing when there is no score manager or it has no ruby object.
void ShowRuby(bool on) {
  if (ScoreManager* s = ScoreManager::Instance.get())
    if (s->rubyParent) s->rubyParent->SetActive(on);
}
void SetActive(const zen::Ref<zen::GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}
// The box opening without an animator: a wobble, then it swells.
zen::Routine Wobble(zen::GameObject* box) {
  if (!box) co_return;
  co_await Actions::ZoomTo(box, {1.15f, 0.85f, 1}, 0.25f);
  co_await Actions::ZoomTo(box, {0.9f, 1.12f, 1}, 0.25f);
  co_await Actions::ZoomTo(box, {1.2f, 0.8f, 1}, 0.25f);
  co_await Actions::ZoomTo(box, {1.4f, 1.4f, 1}, 0.25f);
}
}  // namespace

// --- The free gift ---

void UIFreeGift::OnEnable() {
  Instance = this;
  isToClose = true;
  // Read once, so the tap hint and the come-back text cannot both show.
  const bool due = IsGiftDue();
  SetActive(tutorial, due);
  if (nextGiftText) {
    nextGiftText->gameObject().SetActive(!due);
    if (!due) nextGiftText->SetText("COME BACK LATER FOR YOUR NEXT GIFT");
  }
  StartCoroutine(ShowGiftBox());
  ShowRuby(false);
}

void UIFreeGift::OnDisable() {
  // Another panel may have taken Instance since, so only the current holder clears it.
  if (Instance.get() == this) Instance = nullptr;
  ShowRuby(true);
}

bool UIFreeGift::IsGiftDue() {
  // A flag of 0, which is also the default for a missing key, makes the gift due whatever time is
  // stored.
  if (zen::Prefs::GetInt(IncentiveService::FIRST_TIME_OFFER, 0) == 0) return true;
  return IncentiveService::HasElapsed(IncentiveService::DAILY_OFFER_TIME,
                                      IncentiveService::MAX_HOURS_TO_SHOW_DAILY_OFFER);
}

zen::Routine UIFreeGift::ShowGiftBox() {
  SetActive(UIGiftBox, true);
  if (UIGiftBox) UIGiftBox->transform().SetLocalScale({1, 1, 1});
  if (UIGiftValue) UIGiftValue->gameObject().SetActive(false);
  zen::GameObject* holder = UIGiftBoxHolder.get();
  if (!holder) co_return;
  holder->transform().SetLocalPosition({0, 530, 0});
  StartCoroutine(Actions::Move(holder, {0, 0, 0}, 0.2f));
  // Shorter than the 0.2 s drop by 0.03 s, so the squash begins just before the box lands.
  co_await zen::WaitForSeconds(0.17f);
  co_await Actions::ZoomTo(holder, {1, 0.75f, 0}, 0.1f);
  co_await Actions::ZoomTo(holder, {1, 1, 0}, 0.1f);
}

void UIFreeGift::OpenGiftBox() {
  // StartToOpen clears isToClose, so taps made during the opening end here.
  if (!isToClose || !IsGiftDue()) return;
  StartCoroutine(StartToOpen());
}

zen::Routine UIFreeGift::StartToOpen() {
  // The clock is stamped before anything is paid, so a gift cannot be taken twice.
  IncentiveService::SaveCurrentTime(IncentiveService::DAILY_OFFER_TIME);
  IncentiveService::SetFlagToFirstTimeOffer();
  isToClose = false;
  SetActive(tutorial, false);
  SetActive(backButton, false);
  if (UIGiftBoxAnimator)
    UIGiftBoxAnimator->SetTrigger("triggerToOpen");
  else
    StartCoroutine(Wobble(UIGiftBox.get()));
  // Matches the wobble, whose four steps of 0.25 s fill this second.
  co_await zen::WaitForSeconds(1);
  EconomyHooks::PlaySound("celebrate");
  SetActive(UIGiftBox, false);
  // Pays and writes the new amount while the value text is still hidden, so an old amount does not
  // show.
  GetRandomGiftValue();
  if (UIGiftValue) UIGiftValue->gameObject().SetActive(true);
  if (coinParticleSystem) coinParticleSystem->Play();
  SetActive(backButton, true);
  isToClose = true;
}

void UIFreeGift::Back() {
  if (isToClose) EconomyHooks::PlaySound("button");
}

int UIFreeGift::GetRandomGiftValue() {
  // An empty list pays nothing and leaves the text alone. With the default {20, 20} either draw
  // pays 20.
  if (giftvalues.empty()) return 0;
  const int amount = giftvalues[size_t(zen::Random::Range(0, int(giftvalues.size())))];
  StoreManager::GiveProduct(StoreManager::DEFAULT_VIRTUAL_CURENCY, amount);
  if (UIGiftValue) UIGiftValue->SetText(std::to_string(amount));
  return amount;
}

// --- The character gift ---

void UICharacterGift::OnEnable() {
  Instance = this;
  isToClose = true;
  isFinished = false;
  if (giftText) giftText->SetText(IsGiftDue() ? "TAP THE GIFT!" : "ALREADY CLAIMED");
  SetActive(UICharacterShowCase, false);
  StartCoroutine(ShowGiftBox());
  ShowRuby(false);
}

void UICharacterGift::OnDisable() {
  if (Instance.get() == this) Instance = nullptr;
}

bool UICharacterGift::IsGiftDue() const {
  // Two conditions must hold: the flag is unset and some choice is not yet purchased. A player who
  // owns all the choices sees "ALREADY CLAIMED" even with the flag at 0.
  if (zen::Prefs::GetInt(TAKEN_KEY, 0) != 0) return false;
  for (const GiftChoice& c : choices)
    if (!StoreManager::IsPurchased(c.id)) return true;
  return false;
}

zen::Routine UICharacterGift::ShowGiftBox() {
  SetActive(UIGiftBox, true);
  zen::GameObject* car = UICar.get();
  if (!car) co_return;
  // The box rides on the car: put it back on when the panel shows again.
  if (UIGiftBox && UIGiftBox->transform().parent() != &car->transform()) {
    // StartToOpen leaves the box under the panel, so a later showing finds it off the car.
    UIGiftBox->transform().SetParent(&car->transform(), false);
    UIGiftBox->transform().SetLocalPosition({0, 70, 0});
  }
  if (UIGiftBoxHolder) UIGiftBoxHolder->transform().SetLocalScale({1, 1, 1});
  car->transform().SetLocalPosition({850, 0, 0});
  StartCoroutine(Actions::Move(car, {0, 0, 0}, 0.2f));
  co_await zen::WaitForSeconds(0.17f);
  co_await Actions::ZoomTo(car, {0.9f, 1, 0}, 0.1f);
  co_await Actions::ZoomTo(car, {1, 1, 0}, 0.1f);
}

void UICharacterGift::OpenGiftBox() {
  if (!isToClose || isFinished || !IsGiftDue()) return;
  // Cleared before the coroutine starts, so a second tap cannot begin another opening.
  isToClose = false;
  StartCoroutine(StartToOpen());
}

void UICharacterGift::Give() {
  // The pointers refer into choices, which must not change while this call runs.
  std::vector<const GiftChoice*> locked;
  for (const GiftChoice& c : choices)
    if (!StoreManager::IsPurchased(c.id)) locked.push_back(&c);
  // Returns before the flag is written, so finding nothing to give does not use up the gift.
  if (locked.empty()) return;
  const GiftChoice& c = *locked[size_t(zen::Random::Range(0, int(locked.size())))];
  // The flag first: a gift is never given twice, whatever happens after.
  zen::Prefs::SetInt(TAKEN_KEY, 1);
  StoreManager::GiveProduct(c.id, 1);
  giftedId_ = c.id;
  // This inactive child only carries the item's data: Back later passes its ItemInfo to the
  // purchase manager.
  zen::GameObject* item = zen::GameObject::Create(c.id, &transform());
  item->SetActive(false);
  ItemInfo* i = item->AddComponent<ItemInfo>();
  i->key = c.key;
  info = i;
  if (giftText) giftText->SetText(c.displayName + " JOINS YOUR ARMY!");
  if (UICharacterMeshParent) {
    if (auto* pic = UICharacterMeshParent->GetComponent<DeployTroopPicture>()) {
      // The name goes in before enabling, because DeployTroopPicture renders from templateName and
      // its Start disables it while that is empty.
      pic->templateName = c.templateName;
      pic->SetEnabled(true);
    }
  }
  zen::Log::Infof("UICharacterGift: gave %s", c.id.c_str());
}

zen::Routine UICharacterGift::StartToOpen() {
  // Given before the first wait, so closing the panel during the animation cannot lose the troop.
  Give();
  SetActive(UIBackButton, false);
  SetActive(UIUseCoinButton, false);
  zen::GameObject* car = UICar.get();
  // Moved from the car to the panel, otherwise the box would leave with the car.
  if (UIGiftBox) UIGiftBox->transform().SetParent(&transform(), true);
  if (car) co_await Actions::Move(car, {20, 0, 0}, 0.2f);
  // Started without waiting, so the box centres and grows while the car drives off to -850.
  StartCoroutine(Actions::Move(UIGiftBox.get(), {0, 0, 0}, 0.2f));
  StartCoroutine(Actions::ZoomTo(UIGiftBoxHolder.get(), {1.5f, 1.5f, 0}, 0.2f));
  if (car) co_await Actions::Move(car, {-850, 0, 0}, 0.2f);
  if (UIGiftBoxAnimator)
    UIGiftBoxAnimator->SetTrigger("triggerToOpen");
  else
    StartCoroutine(Wobble(UIGiftBoxHolder.get()));
  co_await zen::WaitForSeconds(1);
  EconomyHooks::PlaySound("celebrate");
  if (particle) particle->Play();
  SetActive(UIGiftBox, false);
  SetActive(UICharacterShowCase, true);
  SetActive(UIBackButton, true);
  isToClose = true;
  // Stays set until the panel is enabled again, so OpenGiftBox refuses another tap in this
  // showing.
  isFinished = true;
}

void UICharacterGift::Back() {
  if (!isToClose) return;
  EconomyHooks::PlaySound("button");
  // Give is what sets info, so leaving without having opened a box selects nothing.
  if (info)
    if (PurchaseManager* pm = PurchaseManager::Instance.get()) pm->Select(info.get(), true);
  // OnEnable hid the ruby display, and OnDisable does not bring it back for this panel.
  ShowRuby(true);
}

// --- The video offer ---

void UIVideoOffer::OnEnable() {
  isRunning = true;
  // Holds the fraction of the countdown left, from 1 down to 0, not a frame time.
  deltaTime = 1;
  SetActive(skipButton, false);
  if (fillImage) fillImage->fillAmount = 1;
}

void UIVideoOffer::Update() {
  if (!isRunning) return;
  if (deltaTime > 0) {
    // Losing 0.125 a second empties the bar in 8 s. The skip button appears below 0.6, after 0.4 /
    // 0.125 = 3.2 s.
    deltaTime -= zen::Time::deltaTime() * 0.125f;
    if (deltaTime < 0.6f) SetActive(skipButton, true);
    if (fillImage) fillImage->fillAmount = std::max(0.f, deltaTime);
  } else {
    // Reached on the update after the fraction falls to 0 or below. Clearing the flag makes the
    // countdown raise onClosed once.
    isRunning = false;
    onClosed.Invoke();
  }
}

void UIVideoOffer::Click() {
  // Stops the countdown first, so it cannot raise onClosed while the video plays.
  isRunning = false;
  onVideoStarted.Invoke();
  EconomyHooks::PlaySound("button");
  // The offer may be closed (and this panel disabled) before the video ends: the reply checks it.
  zen::Ref<UIVideoOffer> self = this;
  AdService::ShowVideoAd([self](bool rewarded) {
    if (!self) return;
    if (rewarded)
      self->onVideoFinished.Invoke();
    else
      self->onVideoNotFinished.Invoke();
  });
}

void UIVideoOffer::Close() {
  // Without this, Update would go on counting and raise onClosed a second time.
  isRunning = false;
  onClosed.Invoke();
}
