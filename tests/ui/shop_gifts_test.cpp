// The character shop and the gift and offer panels in the game scene, through the real buttons:
// buying with too few coins, buying a troop and finding it unlocked at once and after a restart,
// the free gift's amounts and clock, the first-time character gift, the video offer's countdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "../levels/levels_fixture.h"
#include "camera/swipe_gesture.h"
#include "economy/incentive_service.h"
#include "platform/sdk/test_ads_sdk.h"
#include "scene/shop_builder.h"
#include "services/ad_service.h"
#include "ui/gift_panels.h"
#include "ui/ui_purchase.h"

namespace {

class ShopTest : public LevelsFixture {
 protected:
  void SetUp() override {
    LevelsFixture::SetUp();
    UIPurchase::Instance = nullptr;
    AdService::Instance = nullptr;
    SwipeGesture::OnSwipe.Clear();
    PurchaseManager::OnSelectItem.Clear();
    IncentiveService::clock = [this] { return now; };
  }
  void TearDown() override {
    IncentiveService::clock = nullptr;
    LevelsFixture::TearDown();
  }
  int Coins() { return StoreManager::GetBalance(StoreManager::DEFAULT_VIRTUAL_CURENCY); }
  void SetCoins(int n) { zen::Prefs::SetInt(StoreManager::DEFAULT_VIRTUAL_CURENCY, n); }
  // From the start page into the shop.
  UIPurchase* EnterShop() {
    EXPECT_TRUE(Press("ShopButton"));
    EXPECT_TRUE(Press("CharactersButton"));
    Run(1);
    return UIPurchase::Instance.get();
  }
  // Taps the tile of `id` (a side item) so that the carousel centres it.
  void TapItem(const std::string& id) {
    zen::GameObject* tile = zen::GameObject::Find(id);
    ASSERT_NE(tile, nullptr) << id;
    zen::Vec2 c = tile->GetComponent<zen::RectTransform>()->screenCenter();
    c.y += 40 * zen::Screen::height() / 1280.f;  // on the tile, above its buy button
    zen::InputFeed::PointerDown(c.x, c.y);
    Frame();
    zen::InputFeed::PointerUp(c.x, c.y);
    Run(1);
  }
  zen::GameObject* Panel(const char* name) {
    return zen::GameObject::Find("GiftPanels")->transform().FindDeep(name)->gameObject().activeSelf()
               ? &zen::GameObject::Find("GiftPanels")->transform().FindDeep(name)->gameObject()
               : nullptr;
  }
  std::time_t now = 1735686000;  // a fixed local time; tests move it
};

TEST_F(ShopTest, TooFewCoinsShakeTheDisplayAndOpenTheCoinOfferWithoutSpending) {
  StartGame();
  SetCoins(299);
  UIPurchase* shop = EnterShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_FALSE(Hittable("Buy_item_9")) << "a side item offers no buy button";
  TapItem("item_9");
  EXPECT_EQ(shop->playerGroup->centredItem()->name(), "item_9");
  ASSERT_TRUE(Press("Buy_item_9"));
  EXPECT_EQ(shop->shakes(), 1);
  EXPECT_EQ(Coins(), 299);
  EXPECT_FALSE(StoreManager::IsPurchased("item_9"));
  Run(0.5f);
  EXPECT_TRUE(IncentivePopUp::Instance->IsOpen());
  EXPECT_TRUE(IncentivePopUp::Instance->coinPopUpBox->activeSelf());
  // A second press mid-shake starts the shake again from rest instead of stacking a second one.
  zen::GameObject::Find("item_9")->GetComponent<ShopItemView>()->Buy();
  Run(0.05f);
  zen::GameObject::Find("item_9")->GetComponent<ShopItemView>()->Buy();
  EXPECT_EQ(shop->shakes(), 3);
  Run(0.2f);
  EXPECT_NE(shop->coinRoot->localPosition().x, 0);
  Run(0.2f);
  EXPECT_FLOAT_EQ(shop->coinRoot->localPosition().x, 0);
  EXPECT_EQ(Coins(), 299);
}

TEST_F(ShopTest, BuyingATroopUnlocksItAtOnceAndARestartRemembersIt) {
  const std::string dir = ::testing::TempDir() + "/shop_restart";
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(zen::Prefs::Open(dir));
  StartGame();
  ASSERT_TRUE(Levels().IsLocked(Button(8)));
  SetCoins(300);
  EnterShop();
  TapItem("item_9");
  ASSERT_TRUE(Press("Buy_item_9"));
  EXPECT_EQ(Coins(), 0);
  EXPECT_TRUE(StoreManager::IsPurchased("item_9"));
  EXPECT_FALSE(Levels().IsLocked(Button(8)));
  EXPECT_EQ(zen::Prefs::GetString("SELECTED_PLAYER", ""), "item_9");

  // A restart: the store is opened again from its file and the scene is built afresh.
  zen::Prefs::Close();
  ResetGameStatics();
  UIPurchase::Instance = nullptr;
  ASSERT_TRUE(zen::Prefs::Open(dir));
  StartGame();
  EXPECT_TRUE(StoreManager::IsPurchased("item_9"));
  EXPECT_FALSE(Levels().IsLocked(Button(8)));
  EXPECT_TRUE(Levels().IsLocked(Button(9)));
  // The shop opens on the bought item.
  UIPurchase* shop = EnterShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->playerGroup->centredItem()->name(), "item_9");
  zen::Prefs::Close();
  zen::Prefs::OpenInMemory();
}

TEST_F(ShopTest, TheFreeGiftPaysOneOfItsAmountsOnceAndRestartsTheDailyClock) {
  StartGame();
  ASSERT_TRUE(Press("FreeGiftButton"));
  Run(0.5f);
  UIFreeGift* gift = UIFreeGift::Instance.get();
  ASSERT_NE(gift, nullptr);
  ASSERT_TRUE(Press("GiftBox"));
  ASSERT_TRUE(gift->isOpening());
  EXPECT_FALSE(Hittable("FreeGiftBackButton"));
  gift->OpenGiftBox();  // a second tap while it opens pays nothing more
  Run(1.2f);
  const int paid = Coins();
  EXPECT_TRUE(std::set<int>({20, 30, 40, 50}).count(paid)) << paid;
  EXPECT_EQ(gift->UIGiftValue->text(), std::to_string(paid));
  EXPECT_EQ(zen::Prefs::GetString(IncentiveService::DAILY_OFFER_TIME, ""), IncentiveService::FormatTime(now));
  EXPECT_EQ(zen::Prefs::GetInt(IncentiveService::FIRST_TIME_OFFER, 0), 1);

  // Shown again at once: no gift. Six hours later: one more, and the clock starts again.
  ASSERT_TRUE(Press("FreeGiftBackButton"));
  ASSERT_TRUE(Press("FreeGiftButton"));
  Run(0.5f);
  ASSERT_TRUE(Press("GiftBox"));
  Run(1.2f);
  EXPECT_EQ(Coins(), paid);
  now += 6 * 3600;
  ASSERT_TRUE(Press("FreeGiftBackButton"));
  ASSERT_TRUE(Press("FreeGiftButton"));
  Run(0.5f);
  ASSERT_TRUE(Press("GiftBox"));
  Run(1.2f);
  const int twice = Coins();
  EXPECT_GT(twice, paid);
  EXPECT_EQ(zen::Prefs::GetString(IncentiveService::DAILY_OFFER_TIME, ""), IncentiveService::FormatTime(now));

  // The clock set back a day, then forward to just before six hours after the last gift: nothing.
  for (std::time_t t : {now - 24 * 3600, now + 6 * 3600 - 60}) {
    now = t;
    ASSERT_TRUE(Press("FreeGiftBackButton"));
    ASSERT_TRUE(Press("FreeGiftButton"));
    Run(0.5f);
    EXPECT_FALSE(UIFreeGift::IsGiftDue());
    Press("GiftBox");
    Run(1.2f);
    EXPECT_EQ(Coins(), twice);
  }
}

TEST_F(ShopTest, EveryDrawOfTheFreeGiftIsOneOfItsAmounts) {
  StartGame();
  UIFreeGift* gift = zen::GameObject::Find("GiftPanels")->GetComponentInChildren<UIFreeGift>(true);
  ASSERT_NE(gift, nullptr);
  std::set<int> seen;
  int total = 0;
  for (int i = 0; i < 200; ++i) {
    int v = gift->GetRandomGiftValue();
    total += v;
    seen.insert(v);
  }
  EXPECT_EQ(seen, std::set<int>({20, 30, 40, 50}));
  EXPECT_EQ(Coins(), total);
}

TEST_F(ShopTest, TheCharacterGiftGivesOneLockedTroopOnceEvenAcrossARestart) {
  StartGame();
  ASSERT_TRUE(Press("ShopButton"));
  ASSERT_TRUE(Press("CharacterGiftButton"));
  Run(0.5f);
  UICharacterGift* gift = UICharacterGift::Instance.get();
  ASSERT_NE(gift, nullptr);
  ASSERT_TRUE(gift->IsGiftDue());
  ASSERT_TRUE(Press("Box"));
  EXPECT_FALSE(Hittable("CharacterGiftBackButton")) << "no way out while the box opens";
  Run(0.3f);
  gift->Back();
  EXPECT_TRUE(Panel("CharacterGiftPanel"));
  Run(1.5f);
  const std::string id = gift->giftedId();
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(StoreManager::IsPurchased(id));
  EXPECT_EQ(Coins(), 0) << "a gift, not a purchase";
  const int troop = std::stoi(id.substr(5)) - 1;
  EXPECT_GE(troop, 8);
  EXPECT_FALSE(Levels().IsLocked(Button(troop)));
  ASSERT_TRUE(Press("CharacterGiftBackButton"));
  EXPECT_FALSE(Panel("CharacterGiftPanel"));

  auto owned = [] {
    int n = 0;
    for (const auto& p : StoreManager::instance->nonConsumableProducts) n += StoreManager::IsPurchased(p.id);
    return n;
  };
  EXPECT_EQ(owned(), 1);
  world.LoadSceneImmediate(GAME_SCENE);
  Frame();
  ASSERT_TRUE(Press("ShopButton"));
  ASSERT_TRUE(Press("CharacterGiftButton"));
  Run(0.5f);
  EXPECT_FALSE(UICharacterGift::Instance->IsGiftDue());
  Press("Box");
  Run(2);
  EXPECT_EQ(owned(), 1);
}

TEST_F(ShopTest, TheVideoOfferShowsSkipAfterAWhileClosesAfterEightSecondsAndPaysOnlyARewardedVideo) {
  auto* ads = new zen::TestAdsSdk();
  zen::Sdk::SetAds(std::unique_ptr<zen::AdsSdk>(ads));
  StartGame();
  ASSERT_TRUE(Press("ShopButton"));
  ASSERT_TRUE(Press("VideoOfferButton"));
  Run(3.0f);
  EXPECT_FALSE(Hittable("SkipOfferButton"));
  Run(0.4f);
  EXPECT_TRUE(Hittable("SkipOfferButton"));
  Run(4.7f);
  EXPECT_FALSE(Panel("VideoOfferPanel")) << "the offer closes itself after 8 s";

  // Accepted: the countdown stops; a video closed early pays nothing, a watched one pays.
  ads->showOutcome = zen::TestAdsSdk::ShowOutcome::ClosedEarly;
  ASSERT_TRUE(Press("VideoOfferButton"));
  Run(0.5f);
  ASSERT_TRUE(Press("WatchVideoButton"));
  EXPECT_EQ(Coins(), 0);
  ads->showOutcome = zen::TestAdsSdk::ShowOutcome::Rewarded;
  if (!Panel("VideoOfferPanel")) ASSERT_TRUE(Press("VideoOfferButton"));
  Run(0.5f);
  ASSERT_TRUE(Press("WatchVideoButton"));
  Run(0.5f);
  EXPECT_EQ(Coins(), 50);
  EXPECT_FALSE(Panel("VideoOfferPanel"));
}

// The coin offer opened by a purchase without enough coins: WATCH stands in it exactly when a
// rewarded video is ready, and a watched video pays 50 coins.
class CoinOfferTest : public ShopTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CoinOfferTest, ShowsWatchExactlyWhenAVideoIsReady) {
  const bool ready = GetParam();
  auto* ads = new zen::TestAdsSdk();
  ads->loadSucceeds = ready;
  zen::Sdk::SetAds(std::unique_ptr<zen::AdsSdk>(ads));
  StartGame();
  SetCoins(10);
  EnterShop();
  TapItem("item_9");
  ASSERT_TRUE(Press("Buy_item_9"));
  Run(0.5f);
  ASSERT_TRUE(IncentivePopUp::Instance->IsOpen());
  EXPECT_EQ(Hittable("WatchAdButton"), ready);
  if (!ready) return;
  ASSERT_TRUE(Press("WatchAdButton"));
  Run(0.5f);
  EXPECT_EQ(Coins(), 60);
  EXPECT_EQ(ads->showCount, 1);
  EXPECT_EQ(IncentivePopUp::Instance->detailsText->text(), "50 COINS!");
}

INSTANTIATE_TEST_SUITE_P(VideoReadyOrNot, CoinOfferTest, ::testing::Bool());

// The back key closes the box that is open: the coin offer shrinks away, not the hidden notice.
TEST_F(ShopTest, BackClosesTheCoinOfferBoxThatIsOpen) {
  StartGame();
  SetCoins(10);
  EnterShop();
  TapItem("item_9");
  ASSERT_TRUE(Press("Buy_item_9"));
  Run(0.5f);
  IncentivePopUp* p = IncentivePopUp::Instance.get();
  ASSERT_TRUE(p->IsOpen());
  zen::InputFeed::Back();
  Frame();
  Run(0.25f);
  EXPECT_GT(p->coinPopUpBox->transform().localScale().x, 0.f);
  EXPECT_LT(p->coinPopUpBox->transform().localScale().x, 1.1f) << "the coin box is shrinking";
  Run(0.3f);
  EXPECT_FALSE(p->IsOpen());
  EXPECT_FLOAT_EQ(p->coinPopUpBox->transform().localScale().x, 0.f);
  EXPECT_TRUE(UIPurchase::Instance) << "the first back only closes the popup";
}

// The shop's phase flag holds while the page is up and drops once the page is left.
TEST_F(ShopTest, LeavingTheShopClearsThePurchasePageFlag) {
  StartGame();
  EXPECT_FALSE(GlobalData::isInPurchasePage);
  EnterShop();
  EXPECT_TRUE(GlobalData::isInPurchasePage);
  ASSERT_TRUE(Press("ShopBackButton"));
  Run(2.0f);
  EXPECT_FALSE(UIPurchase::Instance);
  EXPECT_FALSE(GlobalData::isInPurchasePage);
}

// The category tabs show one panel at a time; the grid of every item opens a cell's category
// centred on it, shows what is owned, and cannot be dragged away from its rows.
TEST_F(ShopTest, CategoryTabsShowOnePanelAndTheGridOpensAnItemInItsCarousel) {
  StartGame();
  SetCoins(300);
  UIPurchase* shop = EnterShop();
  ASSERT_NE(shop, nullptr);
  struct Case {
    const char* tab;
    bool player, stick, grid;
  } cases[] = {{"CastersTab", false, true, false},
               {"AllTroopsTab", false, false, true},
               {"WarriorsTab", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    ASSERT_TRUE(Press(c.tab));
    Run(0.3f);
    EXPECT_EQ(shop->playerGroup->gameObject().activeInHierarchy(), c.player);
    EXPECT_EQ(shop->stickGroup->gameObject().activeInHierarchy(), c.stick);
    EXPECT_EQ(Hittable("Grid_item_13"), c.grid);
    EXPECT_EQ(Hittable("Grid_item_9"), c.grid);
  }

  ASSERT_TRUE(Press("AllTroopsTab"));
  ASSERT_TRUE(Press("Grid_item_13"));
  Run(1.0f);
  EXPECT_TRUE(shop->stickGroup->gameObject().activeInHierarchy());
  EXPECT_EQ(shop->stickGroup->centredItem()->name(), "item_13");

  ASSERT_TRUE(Press("AllTroopsTab"));
  zen::Text* price = zen::GameObject::Find("Grid_item_9")
                         ->transform()
                         .FindDeep("Price")
                         ->gameObject()
                         .GetComponent<zen::Text>();
  EXPECT_EQ(price->text(), "300");
  ASSERT_TRUE(Press("Grid_item_9"));
  Run(1.0f);
  EXPECT_EQ(shop->playerGroup->centredItem()->name(), "item_9");
  ASSERT_TRUE(Press("Buy_item_9"));
  ASSERT_TRUE(Press("AllTroopsTab"));
  EXPECT_EQ(price->text(), "OWNED");

  // A long drag up and one down: the rows stay where they fit the view.
  auto* content = zen::GameObject::Find("AllTroopsGrid")
                      ->transform()
                      .FindDeep("PutItemsUnderThisObject")
                      ->gameObject()
                      .GetComponent<zen::RectTransform>();
  zen::Vec2 c = zen::GameObject::Find("AllTroopsGrid")->GetComponent<zen::RectTransform>()->screenCenter();
  for (float dy : {300.f, -300.f}) {
    zen::InputFeed::PointerDown(c.x, c.y);
    Frame();
    for (int i = 1; i <= 10; ++i) {
      zen::InputFeed::PointerMove(c.x, c.y + dy * float(i) / 10);
      Frame();
    }
    zen::InputFeed::PointerUp(c.x, c.y + dy);
    Frame();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0.f) << "after a drag by " << dy;
  }
}

}  // namespace
