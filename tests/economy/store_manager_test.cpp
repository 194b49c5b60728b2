/*
 * Tests how the store grants, sells and remembers products, and which notices it sends on the way.
 * Purchases and balances are kept in zen::Prefs rather than in the store object, so giving
 * products and reading balances work with no store at all, while Buy needs one for its prices.
 * Tests on StoreManagerTest begin with a store that has already started; those on EconomyTest make
 * their own, or none, to watch the start itself.
 */
#include "economy/store_manager.h"

#include <unistd.h>

#include <filesystem>

#include "economy_fixture.h"

namespace {

using Purchases = std::vector<std::pair<std::string, bool>>;

class StoreManagerTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    store = MakeStore();
    // The store becomes ready during its first frame, not when it is made; clearing the record
    // afterwards leaves each test only its own events.
    world.Frame(0.02f);
    purchases.clear();
  }
  StoreManager* store = nullptr;
};

TEST_F(StoreManagerTest, FreshInstallHasNothing) {
  EXPECT_EQ(StoreManager::GetBalance(VC), 0);
  EXPECT_FALSE(StoreManager::IsPurchased("item_1"));
  EXPECT_FALSE(StoreManager::IsPurchased("item_9"));
}

TEST_F(StoreManagerTest, BuyingWithExactlyThePriceSucceedsAndLeavesZero) {
  StoreManager::GiveProduct(VC, 100);
  EXPECT_TRUE(StoreManager::Buy("item_9"));
  EXPECT_EQ(StoreManager::GetBalance(VC), 0);
  EXPECT_EQ(zen::Prefs::GetInt("item_9"), 1);
  // A grant of coins is reported like a purchase, so the currency comes first in the record.
  EXPECT_EQ(purchases, (Purchases{{VC, true}, {"item_9", true}}));
  EXPECT_EQ(loaderShown, 1);
  EXPECT_EQ(loaderHidden, 1);
}

TEST_F(StoreManagerTest, OneCoinTooFewChangesNothing) {
  StoreManager::GiveProduct(VC, 99);
  purchases.clear();
  EXPECT_FALSE(StoreManager::Buy("item_9"));
  EXPECT_EQ(StoreManager::GetBalance(VC), 99);
  EXPECT_FALSE(StoreManager::IsPurchased("item_9"));
  // A refusal must not even leave a key holding 0 behind.
  EXPECT_FALSE(zen::Prefs::HasKey("item_9"));
  EXPECT_EQ(purchases, (Purchases{{"item_9", false}}));
  EXPECT_EQ(loaderHidden, loaderShown);
}

TEST_F(StoreManagerTest, BuyOfAnIdThatNamesNoCoinPricedProductHidesTheOverlayAndFails) {
  StoreManager::GiveProduct(VC, 1000);
  purchases.clear();
  zen::Log::SetEcho(false);
  // An unknown id, one in the wrong case and one not sold for coins; the 1000 coins rule out a
  // short balance as the reason.
  for (const char* id : {"item_99", "ITEM_9", "item_11" /* priced in real money */}) {
    EXPECT_FALSE(StoreManager::Buy(id)) << id;
    EXPECT_FALSE(StoreManager::IsPurchased(id));
  }
  EXPECT_EQ(StoreManager::GetBalance(VC), 1000);
  EXPECT_EQ(purchases, (Purchases{{"item_99", false}, {"ITEM_9", false}, {"item_11", false}}));
  EXPECT_EQ(loaderShown, 3);
  EXPECT_EQ(loaderHidden, 3);
}

TEST_F(StoreManagerTest, BuyIgnoresOwnershipAndChargesAgain) {
  StoreManager::GiveProduct(VC, 250);
  EXPECT_TRUE(StoreManager::Buy("item_9"));
  EXPECT_TRUE(StoreManager::Buy("item_9"));
  EXPECT_EQ(StoreManager::GetBalance(VC), 50);
  EXPECT_EQ(zen::Prefs::GetInt("item_9"), 1);  // set, not added
}

// Giving adds to the stored count, where Buy sets it to 1, and a negative amount takes away: 30 -
// 10 leaves 20.
TEST_F(StoreManagerTest, GiveProductAddsToTheCounter) {
  StoreManager::GiveProduct("item_3", 1);
  StoreManager::GiveProduct("item_3", 1);
  EXPECT_EQ(StoreManager::GetBalance("item_3"), 2);
  EXPECT_TRUE(StoreManager::IsPurchased("item_3"));
  StoreManager::GiveProduct(VC, 30);
  StoreManager::GiveProduct(VC, -10);
  EXPECT_EQ(StoreManager::GetBalance(VC), 20);
}

TEST_F(StoreManagerTest, ProductPaidInAnotherCurrency) {
  // The new store asks 5 GEMS for the same item, so 100 coins do not help, and 7 gems leave 2.
  auto* gems = MakeStore({{"item_9", CurrencyType::VIRTUAL, 5, "GEMS"}});
  EXPECT_EQ(StoreManager::instance, gems);  // a later store takes over
  StoreManager::GiveProduct(VC, 100);
  EXPECT_FALSE(StoreManager::Buy("item_9"));
  StoreManager::GiveProduct("GEMS", 7);
  EXPECT_TRUE(StoreManager::Buy("item_9"));
  EXPECT_EQ(StoreManager::GetBalance("GEMS"), 2);
  EXPECT_EQ(StoreManager::GetBalance(VC), 100);
}

TEST_F(EconomyTest, StoreStartsOncePerRun) {
  int ready = 0;
  // The listener has to be in place before the first frame, since the announcement comes then and
  // is not repeated.
  StoreManager::OnStoreInitialized.Add([&] { ++ready; });
  auto* first = MakeStore();
  EXPECT_FALSE(StoreManager::isInitialized());
  world.Frame(0.02f);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(first->nonConsumableProducts[0].virtualCurrencyID, VC);

  // A reloaded scene's store neither fills in currencies nor announces itself again, but still
  // prices products with an empty currency in coins.
  zen::DestroyImmediate(&first->gameObject());
  auto* second = MakeStore();
  world.Frame(0.02f);
  EXPECT_EQ(ready, 1);
  EXPECT_TRUE(second->nonConsumableProducts[0].virtualCurrencyID.empty());
  StoreManager::GiveProduct(VC, 100);
  EXPECT_TRUE(StoreManager::Buy("item_9"));
}

TEST_F(EconomyTest, BuyWithoutAStoreFails) {
  StoreManager::GiveProduct(VC, 1000);
  zen::Log::SetEcho(false);
  EXPECT_FALSE(StoreManager::Buy("item_9"));
  // Equal counts allow an overlay that was never shown, but not one left open.
  EXPECT_EQ(loaderHidden, loaderShown);
  EXPECT_EQ(StoreManager::GetBalance(VC), 1000);
}

TEST_F(EconomyTest, BalancesSurviveARestart) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("zen_economy_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ASSERT_TRUE(zen::Prefs::Open(dir.string()));
  StoreManager::GiveProduct(VC, 42);
  StoreManager::GiveProduct("item_2", 1);
  // Closing and reopening the same directory plays the restart: the values read next must come
  // from what was saved.
  zen::Prefs::Close();
  ASSERT_TRUE(zen::Prefs::Open(dir.string()));
  EXPECT_EQ(StoreManager::GetBalance(VC), 42);
  EXPECT_TRUE(StoreManager::IsPurchased("item_2"));
  zen::Prefs::Close();
  fs::remove_all(dir);
  // The directory is gone by now, so preferences move back to memory.
  zen::Prefs::OpenInMemory();
}

}  // namespace
