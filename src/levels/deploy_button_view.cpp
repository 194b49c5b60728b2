/*
 * Resets a troop button to full ink when it is enabled or a catalogue selection arrives, then
 * refreshes its label, lock and unlock notice. Both routes go through Set, which asks the level
 * controller for the lock state and the newest unlocked button. Without that controller the button
 * counts as unlocked and shows no notice.
 */
#include "levels/deploy_button_view.h"

#include <string>

#include "core/controller.h"
#include "economy/purchase_manager.h"
#include "levels/level_controller.h"
#include "platform/prefs/prefs.h"

namespace {
LevelController* Levels() {
  Controller* hub = Controller::self.get();
  return hub ? hub->levelController.get() : nullptr;
}
}  // namespace

void DeployButtonView::OnEnable() {
  PurchaseManager::OnSelectItem.Add(this, &DeployButtonView::OnSelectItem);
  Set(nullptr, false);
}

void DeployButtonView::OnDisable() {
  PurchaseManager::OnSelectItem.Remove(this, &DeployButtonView::OnSelectItem);
}

std::string DeployButtonView::NotificationKey() const { return NOTIFICATION_SHOWN + std::to_string(index); }

void DeployButtonView::Set(ItemInfo* info, bool notEnoughCurrency) {
  currentInk = maxInk;
  UpdateInk();
  UpdateLocker(info, notEnoughCurrency);
  // Hidden first on each call, so a notice shown by one Set disappears at the next, when its key
  // already holds 1.
  if (unlockNotificationRect) unlockNotificationRect->gameObject().SetActive(false);
  if (unlockParticleSystem) unlockParticleSystem->gameObject().SetActive(false);
  LevelController* levels = Levels();
  // Button 0 gets no notice. Button 2 would use the key "KEY_NOTIFICATION_SHOWN2".
  if (index > 0 && levels && index == levels->GetLastUnlockedDeployButtonIndex()) {
    std::string key = NotificationKey();
    if (zen::Prefs::GetInt(key, 0) == 0) {
      if (unlockNotificationRect) unlockNotificationRect->gameObject().SetActive(true);
      if (unlockParticleSystem) {
        unlockParticleSystem->gameObject().SetActive(true);
        unlockParticleSystem->Play();
      }
    }
    zen::Prefs::SetInt(key, 1);
  }
}

void DeployButtonView::UpdateInk() {
  if (maxInkText) maxInkText->SetText(std::to_string(currentInk));
}

void DeployButtonView::UpdateLocker(ItemInfo*, bool notEnoughCurrency) {
  // Leaves the lock and the label's visibility as the previous call set them.
  if (notEnoughCurrency) return;
  LevelController* levels = Levels();
  bool isLocked = levels ? levels->IsLocked(*this) : false;
  if (locked) locked->SetActive(isLocked);
  if (maxInkText) maxInkText->gameObject().SetActive(!isLocked);
}

void DeployButtonView::OnSelectItem(ItemInfo* info, bool notEnoughCurrency) { Set(info, notEnoughCurrency); }
