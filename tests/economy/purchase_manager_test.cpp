/*
 * Checks how picking a character leads to a purchase, a plain selection or a refusal, and how
 * wallet changes reach listeners. Tests hand a tile to the catalogue, then look in the wallet for
 * ownership and balance and in the settings for the chosen id. Events raised on the way go into
 * one log, so that their order can be compared. Wallet and events are static, so the base fixture
 * has to clear them between tests, and a frame must run before the managers have started.
 */
#include "economy/purchase_manager.h"

#include "economy_fixture.h"

namespace {

constexpr const char* KEY = "SELECTED_PLAYER";

// A scene with the wallet (item_9 for 100, item_10 for 300), the catalogue and three shop tiles.
class PurchaseManagerTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    store = MakeStore();
    catalogue = zen::GameObject::Create("Catalogue")->AddComponent<PurchaseManager>();
    item1 = MakeTile("item_1");
    item9 = MakeTile("Item_9");  // ids are the lower-cased object names
    item10 = MakeTile("item_10");
    PurchaseManager::OnSelectItem.Add([this](ItemInfo* info, bool notEnough) {
      log.push_back(info->GetItemName() + (notEnough ? ":short" : ":ok"));
    });
    PurchaseManager::OnNotEnoughCurrencyBalance.Add([this] { log.push_back("not-enough"); });
    PurchaseManager::OnCurrencyBalanceChanged.Add([this] { ++balanceChanges; });
    world.Frame(0.02f);
    // Drops whatever start-up announced. The log is left alone, so tests that compare it whole
    // also show that start-up selects nothing.
    balanceChanges = 0;
  }

  ItemInfo* MakeTile(const char* name) {
    auto* info = zen::GameObject::Create(name)->AddComponent<ItemInfo>();
    info->key = KEY;
    return info;
  }

  StoreManager* store = nullptr;
  PurchaseManager* catalogue = nullptr;
  ItemInfo *item1, *item9, *item10;
  std::vector<std::string> log;
  int balanceChanges = 0;
};

TEST_F(PurchaseManagerTest, FirstSceneOwnsTheDefaultItemOnly) {
  EXPECT_TRUE(StoreManager::IsPurchased("item_1"));
  EXPECT_EQ(zen::Prefs::GetInt("item_1"), 1);
  EXPECT_FALSE(StoreManager::IsPurchased("item_9"));
  EXPECT_FALSE(StoreManager::IsPurchased("item_10"));
  EXPECT_EQ(adInits, 1);
  EXPECT_TRUE(item1->showsOwned());
  EXPECT_FALSE(item9->showsOwned());
  EXPECT_EQ(item9->GetItemName(), "item_9");
  EXPECT_EQ(item9->GetItemPrice(), 100);
  EXPECT_EQ(item1->GetItemPrice(), 0);  // not in the product list
}

TEST_F(PurchaseManagerTest, GiveDefaultItemDoesNotStack) {
  // Start-up has given the item once already, so these calls are the second and third, and the
  // stored count still has to be 1.
  PurchaseManager::GiveDefaultItem();
  PurchaseManager::GiveDefaultItem();
  EXPECT_EQ(zen::Prefs::GetInt("item_1"), 1);
}

TEST_F(PurchaseManagerTest, SelectingAnOwnedCharacterNeverCharges) {
  StoreManager::GiveProduct(VC, 500);
  catalogue->Select(item1, false);
  EXPECT_EQ(StoreManager::GetBalance(VC), 500);
  EXPECT_EQ(log, std::vector<std::string>{"item_1:ok"});
  EXPECT_EQ(zen::Prefs::GetString(KEY), "item_1");
}

TEST_F(PurchaseManagerTest, SelectingWithExactlyThePriceBuys) {
  StoreManager::GiveProduct(VC, 100);
  // Giving coins is itself a balance change; from here on just the purchase counts: 100 - 100 = 0
  // coins, one change.
  balanceChanges = 0;
  catalogue->Select(item9, false);
  EXPECT_TRUE(StoreManager::IsPurchased("item_9"));
  EXPECT_EQ(StoreManager::GetBalance(VC), 0);
  EXPECT_EQ(zen::Prefs::GetString(KEY), "item_9");
  EXPECT_TRUE(item9->showsOwned());
  EXPECT_EQ(log, std::vector<std::string>{"item_9:ok"});
  EXPECT_EQ(coinRefreshes, 1);
  EXPECT_EQ(sounds, std::vector<std::string>{"celebrate"});
  EXPECT_EQ(balanceChanges, 1);  // relayed from the wallet
}

TEST_F(PurchaseManagerTest, OneCoinTooFewReportsAndChangesNothing) {
  StoreManager::GiveProduct(VC, 99);
  catalogue->Select(item1, false);  // a previous selection that must stay
  log.clear();
  // 99 is one below the price of 100. The selection event comes first, marked short, then the
  // shortage event, and the saved id stays item_1.
  catalogue->Select(item9, false);
  EXPECT_EQ(log, (std::vector<std::string>{"item_9:short", "not-enough"}));
  EXPECT_EQ(StoreManager::GetBalance(VC), 99);
  EXPECT_FALSE(StoreManager::IsPurchased("item_9"));
  EXPECT_EQ(zen::Prefs::GetString(KEY), "item_1");
  EXPECT_FALSE(item9->showsOwned());
  EXPECT_TRUE(sounds.empty());
}

TEST_F(PurchaseManagerTest, IgnoreBuyingSelectsOnlyOwnedCharacters) {
  // Far more than the price of 100, so the refusal comes from the ignore flag and not from a lack
  // of coins.
  StoreManager::GiveProduct(VC, 1000);
  catalogue->Select(item9, true);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(StoreManager::IsPurchased("item_9"));
  EXPECT_EQ(StoreManager::GetBalance(VC), 1000);
}

TEST_F(PurchaseManagerTest, BuyButtonOfAnUnbuyableOrOwnedItem) {
  StoreManager::GiveProduct(VC, 1000);
  // 1000 coins would cover the price of 300, which leaves the buyable flag as the reason nothing
  // is bought.
  item10->buyable = false;
  item10->BuyCharacter(item10);
  EXPECT_FALSE(StoreManager::IsPurchased("item_10"));
  zen::Log::Clear();
  item1->BuyCharacter(item1);
  EXPECT_TRUE(zen::Log::Contains("_________ Already Purchesed! _________"));
  EXPECT_TRUE(log.empty());
  item9->BuyCharacter(item9);
  EXPECT_TRUE(StoreManager::IsPurchased("item_9"));
}

TEST_F(PurchaseManagerTest, LastSelection) {
  // item_9 stands first so that falling back to the first tile differs from the default id item_1.
  std::vector<ItemInfo*> tiles{item9, item10, item1};
  EXPECT_EQ(catalogue->GetLastSelectedItem(tiles, KEY), item9);  // nothing stored: the first tile
  EXPECT_EQ(catalogue->GetLastSelectedItem(KEY, "item_1"), "item_1");
  zen::Prefs::SetString(KEY, "");
  EXPECT_EQ(catalogue->GetLastSelectedItem(KEY, "item_1"), "item_1");  // empty counts as none
  catalogue->SetLastSelectedItem(item10);
  EXPECT_EQ(catalogue->GetLastSelectedItem(tiles, KEY), item10);
  EXPECT_EQ(catalogue->GetLastSelectedItem(KEY, "item_1"), "item_10");
}

TEST_F(PurchaseManagerTest, GetCurrentItemIdStoresTheDefault) {
  EXPECT_FALSE(zen::Prefs::HasKey("SELECTED_STICK"));
  EXPECT_EQ(catalogue->GetCurrentItemId("SELECTED_STICK", "item_1"), "item_1");
  EXPECT_EQ(zen::Prefs::GetString("SELECTED_STICK"), "item_1");
  // The first call stored item_1, so a different default no longer has an effect.
  EXPECT_EQ(catalogue->GetCurrentItemId("SELECTED_STICK", "item_9"), "item_1");
}

TEST_F(PurchaseManagerTest, IsCharacterAvailable) {
  // 100 coins reach item_9 at 100. Once item_9 and item_11 are owned, item_10 at 300 is what
  // remains, out of reach until 200 more coins make 300.
  StoreManager::GiveProduct(VC, 100);
  EXPECT_TRUE(catalogue->IsCharacterAvailable());
  StoreManager::GiveProduct("item_9", 1);
  // item_10 is not owned but costs 300; item_11 is not coin-priced but is in the list at 5.
  StoreManager::GiveProduct("item_11", 1);
  EXPECT_FALSE(catalogue->IsCharacterAvailable());
  StoreManager::GiveProduct(VC, 200);
  EXPECT_TRUE(catalogue->IsCharacterAvailable());
}

TEST_F(PurchaseManagerTest, CheckLockUnlockFollowsOwnership) {
  StoreManager::GiveProduct("item_10", 1);
  // Forces the unowned look on an owned tile, so the later true proves that CheckLockUnlock
  // changed it back.
  item1->NotPurchased();
  catalogue->CheckLockUnlock({&item1->gameObject(), &item9->gameObject(), &item10->gameObject()});
  EXPECT_TRUE(item1->showsOwned());
  EXPECT_FALSE(item9->showsOwned());
  EXPECT_TRUE(item10->showsOwned());
}

TEST_F(PurchaseManagerTest, UnlockRandomCharacterBuysAnUnownedOne) {
  for (const char* id : {"item_9", "item_10", "item_11"})
    zen::Resources::Register(std::string("Prefabs/Shop/Players/") + id,
                             [](zen::GameObject& root) { root.AddComponent<ItemInfo>(); });
  StoreManager::GiveProduct("item_9", 1);
  StoreManager::GiveProduct("item_11", 1);
  // With two of the three owned, the random draw can only give item_10, and 300 coins pay its
  // price exactly.
  StoreManager::GiveProduct(VC, 300);
  ItemInfo* got = catalogue->UnlockRandomCharacter("Prefabs/Shop/Players/", KEY);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->GetItemName(), "item_10");
  EXPECT_TRUE(StoreManager::IsPurchased("item_10"));
  EXPECT_EQ(StoreManager::GetBalance(VC), 0);
  // The list keeps what was unowned at the time of the draw, so the item just bought is still in
  // it.
  EXPECT_EQ(catalogue->notPurchasedItemList, std::vector<std::string>{"item_10"});
  EXPECT_NE(catalogue->GetItemInfo("Prefabs/Shop/Players/", "item_9", KEY), nullptr);
  zen::Log::SetEcho(false);
  EXPECT_EQ(catalogue->UnlockRandomCharacter("Prefabs/Shop/Players/", KEY), nullptr);  // all owned
}

// Only the catalogue present when the store first becomes ready relays wallet changes, once.
TEST_F(EconomyTest, TheBalanceRelayIsAddedOnce) {
  auto* go = zen::GameObject::Create("Catalogue");
  auto* catalogue = go->AddComponent<PurchaseManager>();
  go->SetActive(false);
  go->SetActive(true);  // enabled twice before the store is ready
  MakeStore();
  // The store becomes ready in this frame; a relay added once for each enabling would make the
  // count below 2.
  world.Frame(0.02f);
  int changes = 0;
  PurchaseManager::OnCurrencyBalanceChanged.Add([&] { ++changes; });
  StoreManager::GiveProduct(VC, 5);
  EXPECT_EQ(changes, 1);

  // After a reload a new catalogue does not add a second relay; the first keeps working.
  zen::DestroyImmediate(go);
  auto* again = zen::GameObject::Create("Catalogue2")->AddComponent<PurchaseManager>();
  MakeStore();
  world.Frame(0.02f);
  StoreManager::GiveProduct(VC, 5);
  // One more than before: a second relay would give 3, and one lost with the destroyed catalogue
  // would leave 1.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(PurchaseManager::Instance, again);
  (void)catalogue;
}

}  // namespace
