/*
 * Decides which look a shop tile shows and passes buy presses on to the catalogue. Start looks up
 * price and ownership under the tile's lower-case object name; later PurchaseManager switches the
 * look through AlreadyPurchesed and NotPurchased.
 */
#include "economy/item_info.h"

#include <cctype>

#include "economy/purchase_manager.h"
#include "economy/store_manager.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"

namespace {
std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}
}  // namespace

void ItemInfo::Awake() { itemName = Lower(gameObject().name()); }

const std::string& ItemInfo::GetItemName() const {
  if (itemName.empty()) itemName = Lower(gameObject().name());
  return itemName;
}

void ItemInfo::Start() {
  SetRef();
  if (StoreManager::IsPurchased(GetItemName()))
    AlreadyPurchesed();
  else
    NotPurchased();
}

void ItemInfo::SetRef() {
  priceRead_ = true;
  if (!StoreManager::instance) return;
  for (const auto& p : StoreManager::instance->nonConsumableProducts)
    if (p.id == GetItemName()) itemPrice = p.price;
}

void ItemInfo::AlreadyPurchesed() {
  showsOwned_ = true;
  OnLookChanged.Invoke(true);
}

void ItemInfo::NotPurchased() {
  showsOwned_ = false;
  OnLookChanged.Invoke(false);
}

void ItemInfo::BuyCharacter(ItemInfo* itemInfo) {
  if (!itemInfo) return;
  if (StoreManager::IsPurchased(itemInfo->GetItemName())) {
    zen::Log::Info("_________ Already Purchesed! _________");
    return;
  }
  // A tile that is not buyable passes true for ignoreBuying; being unowned at this point, it makes
  // Select return without raising an event.
  if (PurchaseManager::Instance) PurchaseManager::Instance->Select(itemInfo, !itemInfo->buyable);
}

int ItemInfo::GetItemPrice() {
  if (!priceRead_) SetRef();
  return itemPrice;
}
