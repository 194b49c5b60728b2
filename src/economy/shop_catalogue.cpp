/*
 * Reads the shop's JSON catalogue into currencies, products and groups, and refuses the whole text
 * at the first fault. Load fetches the text and hands it to Parse, which calls one reader function
 * per section or entry; each fills its output step by step and returns false once a check fails.
 * Parse collects the results in a local catalogue, so a half-filled one never reaches the caller.
 * Child readers are created with the entry's position, such as products[3], to place a fault.
 */
#include "economy/shop_catalogue.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/scene/data_reader.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"

namespace {

using nlohmann::json;
using zen::DataReader;

// A catalogue lists a few dozen products; these bounds keep a damaged file from growing without end.
constexpr size_t kMaxEntries = 1000;

bool ReadCurrencies(const json& doc, const DataReader& r, ShopCatalogue& c) {
  const json* currencies;
  if (!r.Require(doc, "currencies") || !r.List(doc, "currencies", currencies, kMaxEntries)) return false;
  for (size_t i = 0; i < currencies->size(); ++i) {
    const json& e = (*currencies)[i];
    // The type test has to come first: get_ref throws when the value is not a string.
    if (!e.is_string() || e.get_ref<const std::string&>().empty() ||
        e.get_ref<const std::string&>().size() > 64)
      return r.Fail("currencies[" + std::to_string(i) + "]",
                    "must be a non-empty string of at most 64 characters");
    c.currencies.push_back({e.get<std::string>()});
  }
  return true;
}

bool ReadProduct(const json& p, const DataReader& r, NonConsumableProduct& prod) {
  if (!p.is_object()) return r.Fail("", "must be an object");
  if (!r.Require(p, "id") || !r.String(p, "id", prod.id, 64)) return false;
  if (prod.id.empty()) return r.Fail("id", "must not be empty");
  if (!r.Require(p, "price") || !r.Int(p, "price", prod.price, 0, 1000000000)) return false;
  // The preset stands for a product that leaves currencyType out, as the field is not required.
  std::string type = "VIRTUAL";
  if (!r.Choice(p, "currencyType", type, {"VIRTUAL", "REAL"})) return false;
  prod.currencyType = type == "REAL" ? CurrencyType::REAL : CurrencyType::VIRTUAL;
  return r.String(p, "virtualCurrencyID", prod.virtualCurrencyID, 64);
}

bool ReadGroup(const json& g, const DataReader& r, ShopGroup& group) {
  if (!g.is_object()) return r.Fail("", "must be an object");
  if (!r.Require(g, "name") || !r.String(g, "name", group.name, 64) || !r.Require(g, "key") ||
      !r.String(g, "key", group.key, 64))
    return false;
  if (group.key.empty()) return r.Fail("key", "must not be empty");
  const json* items;
  if (!r.Require(g, "defaultItem") || !r.String(g, "defaultItem", group.defaultItem, 64) ||
      !r.Require(g, "path") || !r.String(g, "path", group.path) || !r.Require(g, "items") ||
      !r.List(g, "items", items, kMaxEntries))
    return false;
  if (items->empty()) return r.Fail("items", "must be a non-empty list");
  for (size_t k = 0; k < items->size(); ++k) {
    const json& item = (*items)[k];
    // Only type and length are checked: an item that names no product in the catalogue is
    // accepted, and defaultItem is not compared with this list.
    if (!item.is_string() || item.get_ref<const std::string&>().size() > 64)
      return r.Fail("items[" + std::to_string(k) + "]", "must be a string of at most 64 characters");
    group.items.push_back(item.get<std::string>());
  }
  return true;
}

}  // namespace

std::optional<ShopCatalogue> ShopCatalogue::Load(std::string_view relativePath) {
  auto text = zen::Resources::LoadText(relativePath);
  if (!text) {
    // A string_view need not end in a null character, so its length is passed along with the
    // pointer.
    zen::Log::Errorf("%.*s: cannot be read", int(relativePath.size()), relativePath.data());
    return std::nullopt;
  }
  return Parse(*text, relativePath);
}

std::optional<ShopCatalogue> ShopCatalogue::Parse(std::string_view text, std::string_view fileName) {
  const DataReader r(fileName);
  std::string error;
  auto parsed = zen::ParseJson(text, error);
  if (!parsed) {
    r.Fail("", error);
    return std::nullopt;
  }
  const json& doc = *parsed;
  if (!doc.is_object()) {
    r.Fail("", "not a JSON object");
    return std::nullopt;
  }
  ShopCatalogue c;
  if (!ReadCurrencies(doc, r, c)) return std::nullopt;
  // Products are required but groups are not: there is no Require for them, and the loop below
  // tests the pointer before using it.
  const json *products, *groups;
  if (!r.Require(doc, "products") || !r.List(doc, "products", products, kMaxEntries) ||
      !r.List(doc, "groups", groups, kMaxEntries))
    return std::nullopt;
  std::set<std::string> ids;
  for (size_t i = 0; i < products->size(); ++i) {
    const DataReader pr = r.Child("products[" + std::to_string(i) + "]");
    NonConsumableProduct prod;
    if (!ReadProduct((*products)[i], pr, prod)) return std::nullopt;
    // insert answers false for an id seen before, so if products[4] repeats the id of products[1],
    // the fault is placed at products[4]. The comparison is exact: "Item_1" and "item_1" count as
    // two ids.
    if (!ids.insert(prod.id).second) {
      pr.Fail("id", "repeats '" + prod.id + "'");
      return std::nullopt;
    }
    // The set holds its own copy of the id, so the product can be moved from here.
    c.products.push_back(std::move(prod));
  }
  for (size_t i = 0; groups && i < groups->size(); ++i) {
    ShopGroup group;
    if (!ReadGroup((*groups)[i], r.Child("groups[" + std::to_string(i) + "]"), group)) return std::nullopt;
    c.groups.push_back(std::move(group));
  }
  return c;
}

// Group names are not checked for repeats, so the first match wins. The pointer refers into this
// catalogue's own list and is valid only while the catalogue lives and its groups are not changed.
const ShopGroup* ShopCatalogue::FindGroup(std::string_view name) const {
  for (const auto& g : groups)
    if (g.name == name) return &g;
  return nullptr;
}
