/*
 * Keeps balances and ownership marks as integers in the settings store, while prices come from the
 * current instance's product list. A purchase looks up the product, compares its price with the
 * stored balance, writes the mark and the new balance, and then raises the completion event, so
 * listeners reading the store see the finished result.
 */
#include "economy/store_manager.h"

#include "economy/economy_hooks.h"
#include "economy/shop_catalogue.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"

void StoreManager::Awake() { instance = this; }

void StoreManager::Start() {
  // The flag is static, so a store started later returns here with its empty currency ids
  // unfilled; Buy applies the same default to them.
  if (initialized_) return;
  for (auto& p : nonConsumableProducts)
    if (p.virtualCurrencyID.empty()) p.virtualCurrencyID = DEFAULT_VIRTUAL_CURENCY;
  initialized_ = true;
  OnStoreInitialized.Invoke();
}

bool StoreManager::LoadCatalogue(std::string_view relativePath) {
  auto catalogue = ShopCatalogue::Load(relativePath);
  if (!catalogue) return false;
  currencies = catalogue->currencies;
  nonConsumableProducts = catalogue->products;
  return true;
}

int StoreManager::GetBalance(const std::string& id) { return zen::Prefs::GetInt(id, 0); }

void StoreManager::GiveProduct(const std::string& id, int amount) {
  zen::Prefs::SetInt(id, GetBalance(id) + amount);
  OnPurchaseComplete.Invoke(id, true);
}

bool StoreManager::IsPurchased(const std::string& id) { return GetBalance(id) > 0; }

const NonConsumableProduct* StoreManager::FindProduct(const std::string& id) {
  if (!instance) return nullptr;
  // The returned pointer refers into this vector and dangles once the list is reassigned.
  for (const auto& p : instance->nonConsumableProducts)
    if (p.id == id && p.currencyType == CurrencyType::VIRTUAL) return &p;
  return nullptr;
}

bool StoreManager::Buy(const std::string& id) {
  EconomyHooks::ShowLoader();
  const NonConsumableProduct* product = FindProduct(id);
  if (!product) {
    // Nothing to charge: take the overlay down again and tell the listeners it failed.
    zen::Log::Warningf("StoreManager: Buy of '%s', which is no coin-priced product", id.c_str());
    EconomyHooks::HideLoader();
    OnPurchaseComplete.Invoke(id, false);
    return false;
  }
  // Copy before the writes: listeners may reload the product list.
  const std::string currency =
      product->virtualCurrencyID.empty() ? DEFAULT_VIRTUAL_CURENCY : product->virtualCurrencyID;
  const int price = product->price;
  const int balance = GetBalance(currency);
  // Equal amounts pass: a balance of 100 buys a price of 100 and leaves 0.
  if (balance < price) {
    EconomyHooks::HideLoader();
    OnPurchaseComplete.Invoke(id, false);
    return false;
  }
  // Sets the mark instead of adding to it, so a repeated purchase still leaves 1.
  zen::Prefs::SetInt(id, 1);
  zen::Prefs::SetInt(currency, balance - price);
  EconomyHooks::HideLoader();
  OnPurchaseComplete.Invoke(id, true);
  return true;
}
