// The coin wallet and the record of owned products. Every balance and every ownership mark is an
// integer in the settings store under the product's id; nothing is cached, so every read sees the
// latest write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/event.h"

/// How a product is paid for.
enum class CurrencyType : int {
  /// Not sold for coins.
  REAL = 0,
  /// Priced in coins.
  VIRTUAL = 1,
};

/// A currency; its balance lives in the settings store under `id`.
struct VirtualCurrency {
  std::string id;
};

/// A priced product (a character).
struct NonConsumableProduct {
  /// Product id and settings-store key ("item_" followed by the character's number).
  std::string id;
  CurrencyType currencyType = CurrencyType::VIRTUAL;
  /// Price in coins.
  int price = 0;
  /// Currency whose balance pays; empty means "VIRTUAL_CURRENCY".
  std::string virtualCurrencyID;
};

/// The wallet. Its operations are static and act on the settings store; `Buy` prices from `instance`.
class StoreManager : public zen::Behaviour {
 public:
  /// The store; a later store replaces an earlier one.
  static inline zen::Ref<StoreManager> instance;
  /// Raised after every change made by GiveProduct and Buy: (product id, success).
  static inline zen::Event<void(const std::string&, bool)> OnPurchaseComplete;
  /// Raised once per run of the app, when the first store starts.
  static inline zen::Event<void()> OnStoreInitialized;
  static constexpr const char* DEFAULT_VIRTUAL_CURENCY = "VIRTUAL_CURRENCY";

  /// The currencies; the game uses one.
  std::vector<VirtualCurrency> currencies{{DEFAULT_VIRTUAL_CURENCY}};
  /// The priced products (scene-set, usually from the shop catalogue file).
  std::vector<NonConsumableProduct> nonConsumableProducts;

  void Awake() override;
  void Start() override;

  /// Fills `currencies` and `nonConsumableProducts` from a catalogue file under assets/.
  /// On bad data: one log line naming the file and field, nothing changed, false.
  bool LoadCatalogue(std::string_view relativePath);

  /// The integer under `id`, 0 when absent.
  static int GetBalance(const std::string& id);
  /// Adds `amount` to the integer under `id`, then raises OnPurchaseComplete(id, true).
  static void GiveProduct(const std::string& id, int amount);
  /// True when the integer under `id` is above 0.
  static bool IsPurchased(const std::string& id);
  /// Spends coins on the coin-priced product `id`: with enough coins marks it owned (1), takes the
  /// price and reports success; otherwise changes nothing and reports failure. An id that names no
  /// coin-priced product also reports failure. The loading overlay is shown meanwhile. Does not look
  /// at ownership. Answers the reported result.
  static bool Buy(const std::string& id);

  /// The coin-priced product `id` of the current store, or nullptr.
  static const NonConsumableProduct* FindProduct(const std::string& id);
  /// True once the first store of the run has started.
  static bool isInitialized() { return initialized_; }
  /// Forgets that a store started in this run (tests).
  static void ResetRunState() { initialized_ = false; }

 private:
  static inline bool initialized_ = false;
};
