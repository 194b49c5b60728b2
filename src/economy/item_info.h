// One entry of the character catalogue, on a shop tile: the product id (the tile object's lower-case
// name), the group key its selection is stored under, its price and which look it shows. The shop's
// view draws the looks by listening to OnLookChanged.
#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/event.h"

/// Catalogue entry of a shop tile.
class ItemInfo : public zen::Behaviour {
 public:
  /// Settings-store key of the last selected item of this tile's group (scene-set).
  std::string key;
  /// False: the buy button never buys, it only selects an owned item.
  bool buyable = true;
  /// Raised with true when the tile switches to the owned look, false for the not-owned look.
  zen::Event<void(bool)> OnLookChanged;

  /// itemName := the object's name in lower case.
  void Awake() override;
  /// Reads the price, then shows the owned look when the wallet owns the item, else the other.
  void Start() override;

  /// Takes the price of the wallet's product named `itemName` (0 without one).
  void SetRef();
  /// Shows the owned look.
  void AlreadyPurchesed();
  /// Shows the not-owned look.
  void NotPurchased();
  /// The look shown last: true for owned.
  bool showsOwned() const { return showsOwned_; }

  /// Buy button: an owned item only logs; otherwise the catalogue selects it, buying unless not buyable.
  void BuyCharacter(ItemInfo* itemInfo);

  /// The product id; also answered by templates, whose Awake never runs.
  const std::string& GetItemName() const;
  /// Price in coins, read from the wallet's products on first need.
  int GetItemPrice();

 private:
  mutable std::string itemName;
  int itemPrice = 0;
  bool priceRead_ = false;
  bool showsOwned_ = false;
};
