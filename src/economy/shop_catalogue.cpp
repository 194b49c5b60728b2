#include "economy/shop_catalogue.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/scene/log.h"
#include "platform/scene/resources.h"

namespace {

using nlohmann::json;

// Thrown inside Parse only, to end it with the first offending field.
struct BadField {
  std::string field;
  std::string what;
};

const json& Member(const json& obj, const char* name, const std::string& where) {
  auto it = obj.find(name);
  if (it == obj.end()) throw BadField{where + name, "is missing"};
  return *it;
}

std::string String(const json& obj, const char* name, const std::string& where, bool required = true) {
  auto it = obj.find(name);
  if (it == obj.end()) {
    if (required) throw BadField{where + name, "is missing"};
    return {};
  }
  if (!it->is_string()) throw BadField{where + name, "must be a string"};
  return it->get<std::string>();
}

}  // namespace

std::optional<ShopCatalogue> ShopCatalogue::Load(std::string_view relativePath) {
  auto text = zen::Resources::LoadText(relativePath);
  if (!text) {
    zen::Log::Errorf("shop catalogue %.*s: cannot be read", int(relativePath.size()), relativePath.data());
    return std::nullopt;
  }
  return Parse(*text, relativePath);
}

std::optional<ShopCatalogue> ShopCatalogue::Parse(std::string_view text, std::string_view fileName) {
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    zen::Log::Errorf("shop catalogue %.*s: not a JSON object", int(fileName.size()), fileName.data());
    return std::nullopt;
  }
  ShopCatalogue c;
  try {
    const json& currencies = Member(doc, "currencies", "");
    if (!currencies.is_array()) throw BadField{"currencies", "must be an array of strings"};
    for (size_t i = 0; i < currencies.size(); ++i) {
      if (!currencies[i].is_string() || currencies[i].get<std::string>().empty())
        throw BadField{"currencies[" + std::to_string(i) + "]", "must be a non-empty string"};
      c.currencies.push_back({currencies[i].get<std::string>()});
    }

    const json& products = Member(doc, "products", "");
    if (!products.is_array()) throw BadField{"products", "must be an array"};
    std::set<std::string> ids;
    for (size_t i = 0; i < products.size(); ++i) {
      std::string where = "products[" + std::to_string(i) + "].";
      const json& p = products[i];
      if (!p.is_object()) throw BadField{where.substr(0, where.size() - 1), "must be an object"};
      NonConsumableProduct prod;
      prod.id = String(p, "id", where);
      if (prod.id.empty()) throw BadField{where + "id", "must not be empty"};
      if (!ids.insert(prod.id).second) throw BadField{where + "id", "repeats '" + prod.id + "'"};
      const json& price = Member(p, "price", where);
      if (!price.is_number_integer() || price.get<long long>() < 0 || price.get<long long>() > INT32_MAX)
        throw BadField{where + "price", "must be a whole number of coins, 0 or more"};
      prod.price = price.get<int>();
      std::string type = p.contains("currencyType") ? String(p, "currencyType", where) : "VIRTUAL";
      if (type == "VIRTUAL")
        prod.currencyType = CurrencyType::VIRTUAL;
      else if (type == "REAL")
        prod.currencyType = CurrencyType::REAL;
      else
        throw BadField{where + "currencyType", "must be \"VIRTUAL\" or \"REAL\""};
      prod.virtualCurrencyID = String(p, "virtualCurrencyID", where, false);
      c.products.push_back(std::move(prod));
    }

    if (auto it = doc.find("groups"); it != doc.end()) {
      if (!it->is_array()) throw BadField{"groups", "must be an array"};
      for (size_t i = 0; i < it->size(); ++i) {
        std::string where = "groups[" + std::to_string(i) + "].";
        const json& g = (*it)[i];
        if (!g.is_object()) throw BadField{where.substr(0, where.size() - 1), "must be an object"};
        ShopGroup group;
        group.name = String(g, "name", where);
        group.key = String(g, "key", where);
        if (group.key.empty()) throw BadField{where + "key", "must not be empty"};
        group.defaultItem = String(g, "defaultItem", where);
        group.path = String(g, "path", where);
        const json& items = Member(g, "items", where);
        if (!items.is_array() || items.empty()) throw BadField{where + "items", "must be a non-empty array"};
        for (size_t k = 0; k < items.size(); ++k) {
          if (!items[k].is_string())
            throw BadField{where + "items[" + std::to_string(k) + "]", "must be a string"};
          group.items.push_back(items[k].get<std::string>());
        }
        c.groups.push_back(std::move(group));
      }
    }
  } catch (const BadField& bad) {
    zen::Log::Errorf("shop catalogue %.*s: %s %s", int(fileName.size()), fileName.data(), bad.field.c_str(),
                     bad.what.c_str());
    return std::nullopt;
  }
  return c;
}

const ShopGroup* ShopCatalogue::FindGroup(std::string_view name) const {
  for (const auto& g : groups)
    if (g.name == name) return &g;
  return nullptr;
}
