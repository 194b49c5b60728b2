// The shop's data: currencies, coin-priced products and the carousel groups, read from a JSON file
// under assets/ and validated on load.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/store_manager.h"

/// One carousel of the shop: which items it shows and where its selection is stored.
struct ShopGroup {
  std::string name;
  /// Settings-store key of the group's last selected item.
  std::string key;
  /// Selected when nothing is stored yet.
  std::string defaultItem;
  /// Resource path prefix of the items' templates ("Prefabs/Shop/Players/").
  std::string path;
  /// Product ids of the items, in carousel order.
  std::vector<std::string> items;
};

/// The parsed catalogue file.
struct ShopCatalogue {
  std::vector<VirtualCurrency> currencies;
  std::vector<NonConsumableProduct> products;
  std::vector<ShopGroup> groups;

  /// Default file of the game's catalogue.
  static constexpr const char* kDefaultPath = "data/shop_catalogue.json";

  /// Reads and validates `relativePath` under assets/; nullopt after one log line naming the file
  /// and the offending field.
  static std::optional<ShopCatalogue> Load(std::string_view relativePath = kDefaultPath);
  /// Parses catalogue text; `fileName` only names the source in log lines.
  static std::optional<ShopCatalogue> Parse(std::string_view text, std::string_view fileName);

  /// The group named `name`, or nullptr.
  const ShopGroup* FindGroup(std::string_view name) const;
};
