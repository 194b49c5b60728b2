/*
 * Keeps a label equal to the stored coin balance by rereading it on each change event, and
 * triggers a shake when a purchase fails for lack of coins. Both subscriptions last only while the
 * component is enabled.
 */
#include "ui/ui_game_currency_balance.h"

#include <string>

#include "economy/purchase_manager.h"
#include "economy/store_manager.h"

void UIGameCurrencyBalance::OnEnable() {
  PurchaseManager::OnCurrencyBalanceChanged.Add(this, &UIGameCurrencyBalance::UpdateCurrency);
  PurchaseManager::OnNotEnoughCurrencyBalance.Add(this, &UIGameCurrencyBalance::ShakeCurrency);
  // Changes announced while disabled were missed, so the label is refreshed here. If the store
  // does not exist yet, Start does the first update.
  if (StoreManager::instance) UpdateCurrency();
}

void UIGameCurrencyBalance::OnDisable() {
  PurchaseManager::OnCurrencyBalanceChanged.Remove(this, &UIGameCurrencyBalance::UpdateCurrency);
  PurchaseManager::OnNotEnoughCurrencyBalance.Remove(this, &UIGameCurrencyBalance::ShakeCurrency);
}

void UIGameCurrencyBalance::Start() { UpdateCurrency(); }

void UIGameCurrencyBalance::UpdateCurrency() {
  if (currencyText)
    currencyText->SetText(std::to_string(StoreManager::GetBalance(StoreManager::DEFAULT_VIRTUAL_CURENCY)));
}

void UIGameCurrencyBalance::ShakeCurrency() {
  if (animator) animator->SetTrigger("notEnoughCurrency");
}
