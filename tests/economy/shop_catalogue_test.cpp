/*
 * Checks the shop's product list from two sides: the shipped catalogue must keep certain rules on
 * ids, prices and groups, and short inline JSON texts must be parsed or refused as expected. The
 * tests of the shipped file go through Load() and so need the assets root set first, while the
 * others hand their text straight to Parse() with a made-up file name that error messages must
 * repeat. The troop test joins the catalogue to the troop roster by position, since a product id
 * is built from the troop's index.
 */
#include "economy/shop_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "battle/troop_roster_data.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "ui/ui_game_over.h"

namespace {

TEST(ShopCatalogueTest, TheGamesCatalogueLoads) {
  const char* env = std::getenv("ZEN_ASSETS");
  // The compiled-in directory serves only when ZEN_ASSETS is unset or empty, and has to be in
  // place before Load() looks for the file.
  if (!env || !*env) zen::Resources::SetAssetsRoot(ZEN_TEST_ASSETS_DIR);
  auto c = ShopCatalogue::Load();
  ASSERT_TRUE(c.has_value());
  ASSERT_EQ(c->currencies.size(), 1u);
  EXPECT_EQ(c->currencies[0].id, "VIRTUAL_CURRENCY");
  ASSERT_FALSE(c->products.empty());
  for (const auto& p : c->products) {
    // Searching from position 0 can match only at the very start, so a result of 0 means that the
    // id begins with "item_".
    EXPECT_EQ(p.id.rfind("item_", 0), 0u) << p.id;
    EXPECT_NE(p.id, "item_1");  // everyone owns it; it is never sold
    EXPECT_EQ(p.currencyType, CurrencyType::VIRTUAL);
    EXPECT_GT(p.price, 0);
  }
  const ShopGroup* players = c->FindGroup("player");
  ASSERT_NE(players, nullptr);
  EXPECT_EQ(players->defaultItem, "item_1");
  std::set<std::string> priced;
  for (const auto& p : c->products) priced.insert(p.id);
  for (const auto& item : players->items)
    EXPECT_TRUE(item == "item_1" || priced.count(item)) << item << " has no price";
}

// Every troop type sold in the shop (index 8 on) has a coin price a player earns in a sensible number
// of won levels, and stands in exactly one carousel.
TEST(ShopCatalogueTest, EveryShopOnlyTroopIsPricedWithinReachAndShownOnce) {
  const char* env = std::getenv("ZEN_ASSETS");
  if (!env || !*env) zen::Resources::SetAssetsRoot(ZEN_TEST_ASSETS_DIR);
  TroopRosterData::Reload();
  const auto& troops = TroopRosterData::Get().troops;
  auto c = ShopCatalogue::Load();
  ASSERT_TRUE(c.has_value());
  ASSERT_GT(troops.size(), size_t(TroopRosterData::PROGRESS_TROOPS));
  int previous = 0;
  for (size_t i = TroopRosterData::PROGRESS_TROOPS; i < troops.size(); ++i) {
    // Ids count from 1 and the roster from 0, so the troop at index 8 is sold as item_9.
    const std::string id = "item_" + std::to_string(i + 1);
    const NonConsumableProduct* product = nullptr;
    for (const auto& p : c->products)
      if (p.id == id) product = &p;
    ASSERT_NE(product, nullptr) << troops[i].name << " (" << id << ") cannot be bought";
    // Rounds up, because part of a reward still takes a whole level: with 50 coins a level, a
    // price of 120 gives (120 + 49) / 50 = 3.
    const int levels = (product->price + UIGameOver::COINS - 1) / UIGameOver::COINS;
    EXPECT_GE(levels, 2) << id << " is nearly free";
    EXPECT_LE(levels, 25) << id << " takes " << levels << " won levels";
    EXPECT_GE(product->price, previous) << "later troops cost no less";
    previous = product->price;
    int shown = 0;
    // Counts within groups as well as across them, so an id listed twice in one carousel fails
    // too.
    for (const auto& g : c->groups) shown += int(std::count(g.items.begin(), g.items.end(), id));
    EXPECT_EQ(shown, 1) << id;
  }
}

TEST(ShopCatalogueTest, BadDataNamesTheField) {
  struct Case {
    const char* json;
    const char* field;
  };
  // The price 4294967297 is 2^32 + 1, which would pass as 1 if it were cut to 32 bits before the
  // range check.
  const Case cases[] = {
      {R"([1, 2])", "not a JSON object"},
      {R"({"products": []})", "currencies: is missing"},
      {R"({"currencies": [""], "products": []})", "currencies[0]"},
      {R"({"currencies": ["VC"], "products": [{"id": "item_2"}]})", "products[0].price: is missing"},
      {R"({"currencies": ["VC"], "products": [{"id": "item_2", "price": -1}]})", "products[0].price"},
      {R"({"currencies": ["VC"], "products": [{"id": "item_2", "price": 1.5}]})", "products[0].price"},
      {R"({"currencies": ["VC"], "products": [{"id": "item_2", "price": 4294967297}]})",
       "products[0].price: must be a whole number from 0 to 1000000000"},
      {R"({"currencies": ["VC"], "products": [{"id": "item_2", "price": 1e20}]})", "products[0].price"},
      {R"({"currencies": ["VC"], "products": {}})", "products: must be a list"},
      {R"({"currencies": ["VC"], "products": [{"id": "a", "price": 1}, {"id": "a", "price": 2}]})",
       "products[1].id: repeats"},
      {R"({"currencies": ["VC"], "products": [{"id": "a", "price": 1, "currencyType": "GOLD"}]})",
       "products[0].currencyType"},
      {R"({"currencies": ["VC"], "products": [], "groups": [{"name": "p", "key": "K", "defaultItem": "a",
          "path": "x/", "items": []}]})",
       "groups[0].items"},
  };
  zen::Log::SetEcho(false);
  for (const Case& c : cases) {
    // Without this, a message left by an earlier case could satisfy the checks below.
    zen::Log::Clear();
    EXPECT_FALSE(ShopCatalogue::Parse(c.json, "test.json").has_value()) << c.json;
    EXPECT_TRUE(zen::Log::Contains("test.json")) << c.json;
    EXPECT_TRUE(zen::Log::Contains(c.field)) << c.field;
  }
  zen::Log::SetEcho(true);
}

TEST(ShopCatalogueTest, OptionalFieldsTakeTheirDefaults) {
  auto c = ShopCatalogue::Parse(
      R"({"currencies": ["VIRTUAL_CURRENCY"], "products": [{"id": "item_9", "price": 10}]})", "min.json");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->products[0].currencyType, CurrencyType::VIRTUAL);
  EXPECT_TRUE(c->products[0].virtualCurrencyID.empty());
  EXPECT_TRUE(c->groups.empty());
}

}  // namespace
