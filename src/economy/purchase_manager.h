// The character catalogue: decides whether a character is owned, buys it with coins when the player
// picks one not owned yet, remembers the last selected character of each group and keeps the first
// character always owned. Tells the shop, the deploy bar and the coin display through static events.
#pragma once

#include <string>
#include <vector>

#include "economy/item_info.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"

/// Logic behind the character shop; one per scene.
class PurchaseManager : public zen::Behaviour {
 public:
  /// Set at creation when still empty (or its holder was destroyed).
  static inline zen::Ref<PurchaseManager> Instance;
  /// Raised after a selection: (tile, notEnoughCurrency).
  static inline zen::Event<void(ItemInfo*, bool)> OnSelectItem;
  /// Raised after every wallet change.
  static inline zen::Event<void()> OnCurrencyBalanceChanged;
  /// Raised when a purchase fails for lack of coins.
  static inline zen::Event<void()> OnNotEnoughCurrencyBalance;
  /// The character every player owns.
  static constexpr const char* DEFAULT_ITEM = "item_1";
  /// Prefix of character ids.
  static constexpr const char* ITEM = "item_";

  /// Working list of the random unlock.
  std::vector<std::string> notPurchasedItemList;

  void Awake() override;
  /// Subscribes the store-ready handler (once per run; it is never removed).
  void OnEnable() override;
  void Start() override;

  /// Gives "item_1" when it is not owned.
  static void GiveDefaultItem();
  /// Selects `info`: an owned character becomes the selection; an unowned one is bought when
  /// `ignoreBuying` is false and the coins suffice (see the events raised).
  void Select(ItemInfo* info, bool ignoreBuying);
  /// Shows the tile as owned.
  void Unlock(ItemInfo* info);
  /// Shows the tile as not owned.
  void Lock(ItemInfo* info);
  /// Shows each tile owned or not, by its item's ownership.
  void CheckLockUnlock(const std::vector<zen::GameObject*>& tiles);
  /// Stores the tile's item as the last selection of its group.
  void SetLastSelectedItem(ItemInfo* info);
  /// The stored selection under `key`, or `defaultItem` when absent or empty.
  std::string GetLastSelectedItem(const std::string& key, const std::string& defaultItem) const;
  /// The first tile whose item is the stored selection under `key`; the first tile when none is.
  ItemInfo* GetLastSelectedItem(const std::vector<ItemInfo*>& tiles, const std::string& key) const;
  /// The stored selection under `key`; when absent or empty, stores `defaultItem` and answers it.
  std::string GetCurrentItemId(const std::string& key, const std::string& defaultItem);
  /// The template at `path` + the stored selection (or `defaultItem` when none is stored).
  zen::GameObject* GetCurrentItemInfo(const std::string& path, const std::string& key,
                                      const std::string& defaultItem) const;
  /// The template at `path` + `itemId`, or nullptr. `key` is not used.
  zen::GameObject* GetItemInfo(const std::string& path, const std::string& itemId,
                               const std::string& key) const;
  /// The template at `path` + `itemId`, or nullptr. `key` is not used.
  zen::GameObject* GetGameObjectFromResource(const std::string& path, const std::string& key,
                                             const std::string& itemId) const;
  /// True when some product is not owned and costs at most the coin balance.
  bool IsCharacterAvailable() const;
  /// Buys a uniformly drawn unowned product (at its price; with too few coins nothing is bought) and
  /// answers the ItemInfo of its template at `path` + id. With every product owned: nullptr and a log line.
  ItemInfo* UnlockRandomCharacter(const std::string& path, const std::string& key);

  /// Relay of the wallet's OnPurchaseComplete: raises OnCurrencyBalanceChanged for every result.
  static void OnPurchaseComplete(const std::string& id, bool success);

 private:
  static void OnStoreReady();
};
