/*
 * Runs the choosing and buying of characters against the wallet and the settings store. Select is
 * the centre: it asks StoreManager about ownership and balance, buys when needed, updates the
 * tile, stores the choice under the tile's group key and then raises the static events. Ownership
 * is read from the wallet and the last choice from the settings store, so the catalogue itself
 * keeps only a scratch list. Purchase events of the wallet are relayed once the store has reported
 * itself ready.
 */
#include "economy/purchase_manager.h"

#include "economy/economy_hooks.h"
#include "economy/store_manager.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/random.h"
#include "platform/scene/resources.h"

void PurchaseManager::Awake() {
  if (!Instance) Instance = this;
}

void PurchaseManager::OnEnable() {
  // The handler touches only static state, so it may outlive this catalogue; removing it first keeps
  // a catalogue enabled twice before the store is ready from adding a second relay.
  StoreManager::OnStoreInitialized.Remove(&PurchaseManager::OnStoreReady);
  StoreManager::OnStoreInitialized.Add(&PurchaseManager::OnStoreReady);
}

// OnStoreReady makes the same call; the ownership test in GiveDefaultItem lets the two run in
// either order.
void PurchaseManager::Start() { GiveDefaultItem(); }

void PurchaseManager::OnStoreReady() {
  // Removing first keeps a single relay if the store reports ready more than once. The relay is in
  // place before the default item is given, so a purchase event raised by that gift would reach
  // the listeners.
  StoreManager::OnPurchaseComplete.Remove(&PurchaseManager::OnPurchaseComplete);
  StoreManager::OnPurchaseComplete.Add(&PurchaseManager::OnPurchaseComplete);
  GiveDefaultItem();
  EconomyHooks::InitAds();
  zen::Log::Info("OnStoreInitialized");
}

void PurchaseManager::OnPurchaseComplete(const std::string&, bool) { OnCurrencyBalanceChanged.Invoke(); }

void PurchaseManager::GiveDefaultItem() {
  if (!StoreManager::IsPurchased(DEFAULT_ITEM)) StoreManager::GiveProduct(DEFAULT_ITEM, 1);
}

void PurchaseManager::Select(ItemInfo* info, bool ignoreBuying) {
  if (!info) return;
  const std::string& id = info->GetItemName();
  // Ownership is tested first, so an owned character can be chosen again without payment, whatever
  // the balance or ignoreBuying.
  if (StoreManager::IsPurchased(id)) {
    Unlock(info);
    SetLastSelectedItem(info);
    OnSelectItem.Invoke(info, false);
    return;
  }
  if (ignoreBuying) return;
  // A balance equal to the price is enough: with a price of 100, 100 coins go on to Buy, while 99
  // raise both events and leave the tile and the stored selection as they were.
  if (StoreManager::GetBalance(StoreManager::DEFAULT_VIRTUAL_CURENCY) < info->GetItemPrice()) {
    OnSelectItem.Invoke(info, true);
    OnNotEnoughCurrencyBalance.Invoke();
    return;
  }
  if (!StoreManager::Buy(id)) {
    // A tile whose item is not in the wallet's product list cannot be bought; keep its look and selection.
    zen::Log::Warningf("PurchaseManager: '%s' could not be bought", id.c_str());
    return;
  }
  // Look and stored selection change before OnSelectItem is raised, so a listener that reads the
  // selection of the tile's group already finds this item.
  Unlock(info);
  SetLastSelectedItem(info);
  EconomyHooks::RefreshCoins();
  EconomyHooks::PlaySound("celebrate");
  OnSelectItem.Invoke(info, false);
}

void PurchaseManager::Unlock(ItemInfo* info) {
  if (info) info->AlreadyPurchesed();
}

void PurchaseManager::Lock(ItemInfo* info) {
  if (info) info->NotPurchased();
}

void PurchaseManager::CheckLockUnlock(const std::vector<zen::GameObject*>& tiles) {
  for (zen::GameObject* tile : tiles) {
    ItemInfo* info = tile ? tile->GetComponent<ItemInfo>() : nullptr;
    if (!info) continue;
    if (StoreManager::IsPurchased(info->GetItemName()))
      Unlock(info);
    else
      Lock(info);
  }
}

void PurchaseManager::SetLastSelectedItem(ItemInfo* info) {
  if (!info) return;
  // For a tile without a key Select still raises its event; only the choice is not remembered.
  if (info->key.empty()) {
    zen::Log::Warningf("PurchaseManager: tile '%s' has no group key", info->GetItemName().c_str());
    return;
  }
  zen::Prefs::SetString(info->key, info->GetItemName());
}

std::string PurchaseManager::GetLastSelectedItem(const std::string& key,
                                                 const std::string& defaultItem) const {
  std::string stored = zen::Prefs::GetString(key, "");
  return stored.empty() ? defaultItem : stored;
}

ItemInfo* PurchaseManager::GetLastSelectedItem(const std::vector<ItemInfo*>& tiles,
                                               const std::string& key) const {
  if (tiles.empty()) return nullptr;
  std::string stored = zen::Prefs::GetString(key, "");
  // Only the search skips null tiles. The fallback hands out the first entry as it is, so callers
  // must allow for null there as well as for an empty list.
  for (ItemInfo* tile : tiles)
    if (tile && tile->GetItemName() == stored) return tile;
  return tiles.front();
}

std::string PurchaseManager::GetCurrentItemId(const std::string& key, const std::string& defaultItem) {
  std::string stored = zen::Prefs::GetString(key, "");
  if (!stored.empty()) return stored;
  // Unlike GetLastSelectedItem, this writes the default down, so a later reader of the key gets
  // the same item even if it passes another default.
  zen::Prefs::SetString(key, defaultItem);
  return defaultItem;
}

zen::GameObject* PurchaseManager::GetCurrentItemInfo(const std::string& path, const std::string& key,
                                                     const std::string& defaultItem) const {
  // Path and id are joined without a separator, so the path must bring its own trailing one.
  return zen::Resources::Load(path + GetLastSelectedItem(key, defaultItem));
}

zen::GameObject* PurchaseManager::GetItemInfo(const std::string& path, const std::string& itemId,
                                              const std::string&) const {
  return zen::Resources::Load(path + itemId);
}

zen::GameObject* PurchaseManager::GetGameObjectFromResource(const std::string& path, const std::string&,
                                                            const std::string& itemId) const {
  return zen::Resources::Load(path + itemId);
}

bool PurchaseManager::IsCharacterAvailable() const {
  if (!StoreManager::instance) return false;
  int balance = StoreManager::GetBalance(StoreManager::DEFAULT_VIRTUAL_CURENCY);
  // One affordable product settles the answer. A price equal to the balance counts, so a free
  // unowned product qualifies even with 0 coins.
  for (const auto& p : StoreManager::instance->nonConsumableProducts)
    if (!StoreManager::IsPurchased(p.id) && p.price <= balance) return true;
  return false;
}

ItemInfo* PurchaseManager::UnlockRandomCharacter(const std::string& path, const std::string&) {
  notPurchasedItemList.clear();
  if (StoreManager::instance)
    for (const auto& p : StoreManager::instance->nonConsumableProducts)
      if (!StoreManager::IsPurchased(p.id)) notPurchasedItemList.push_back(p.id);
  if (notPurchasedItemList.empty()) {
    zen::Log::Warning("PurchaseManager: UnlockRandomCharacter with every character owned");
    return nullptr;
  }
  // The list is not empty here, and the draw relies on Range leaving out its upper bound. The id
  // is copied so that it stays valid if the member list changes while Buy runs.
  const std::string id =
      notPurchasedItemList[size_t(zen::Random::Range(0, int(notPurchasedItemList.size())))];
  // The result of Buy is not looked at, so the template is returned even when nothing was bought;
  // a caller that needs to know can ask StoreManager::IsPurchased.
  StoreManager::Buy(id);
  zen::GameObject* tmpl = zen::Resources::Load(path + id);
  return tmpl ? tmpl->GetComponent<ItemInfo>() : nullptr;
}
