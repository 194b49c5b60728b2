// Test fixture: a fresh in-memory settings store, cleared static state and a scene with a wallet
// pricing two characters, plus hooks that record what the economy asked of the UI and services.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "economy/economy_hooks.h"
#include "economy/purchase_manager.h"
#include "economy/score_manager.h"
#include "economy/store_manager.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

// Each test gets its own world, while the managers, events, hooks and settings are static and
// shared by the process, so SetUp clears them and TearDown lets go of what points back at this
// fixture.
class EconomyTest : public ::testing::Test {
 protected:
  static constexpr const char* VC = "VIRTUAL_CURRENCY";

  void SetUp() override {
    zen::Prefs::OpenInMemory();
    StoreManager::ResetRunState();
    StoreManager::OnPurchaseComplete.Clear();
    StoreManager::OnStoreInitialized.Clear();
    StoreManager::instance = nullptr;
    PurchaseManager::OnSelectItem.Clear();
    PurchaseManager::OnCurrencyBalanceChanged.Clear();
    PurchaseManager::OnNotEnoughCurrencyBalance.Clear();
    PurchaseManager::Instance = nullptr;
    // Emptied so that this test's first ScoreManager takes the slot, not one from an earlier
    // test's world.
    ScoreManager::Instance = nullptr;
    ScoreManager::score = 0;
    ScoreManager::isCelebrated = false;
    zen::Time::Reset();
    EconomyHooks::Reset();
    auto& h = EconomyHooks::Get();
    // The hooks capture this, so TearDown has to reset them before the fixture is destroyed.
    h.showLoader = [this] { ++loaderShown; };
    h.hideLoader = [this] { ++loaderHidden; };
    h.refreshCoins = [this] { ++coinRefreshes; };
    h.playSound = [this](const std::string& s) { sounds.push_back(s); };
    h.reportScore = [this](int s) { reported.push_back(s); };
    h.initAds = [this] { ++adInits; };
    StoreManager::OnPurchaseComplete.Add(
        [this](const std::string& id, bool ok) { purchases.emplace_back(id, ok); });
  }
  void TearDown() override {
    EconomyHooks::Reset();
    StoreManager::OnPurchaseComplete.Clear();
    StoreManager::OnStoreInitialized.Clear();
    // A test may have turned the echo off; the prefabs registered by tests are process-wide as
    // well.
    zen::Log::SetEcho(true);
    zen::Resources::ClearAll();
  }

  // A wallet whose products are `products`, awake but not yet started.
  StoreManager* MakeStore(std::vector<NonConsumableProduct> products = {
                              {"item_9", CurrencyType::VIRTUAL, 100, ""},
                              {"item_10", CurrencyType::VIRTUAL, 300, ""},
                              {"item_11", CurrencyType::REAL, 5, ""}}) {
    zen::GameObject* go = zen::GameObject::Create("Store");
    // Inactive while the list is filled in, so that the wallet wakes with its products in place.
    // Starting it takes a world frame, which the caller runs.
    go->SetActive(false);
    auto* store = go->AddComponent<StoreManager>();
    store->nonConsumableProducts = std::move(products);
    go->SetActive(true);
    return store;
  }

  zen::World world;
  // Counters and lists filled by the hooks and the purchase event, in call order, for tests to
  // compare.
  int loaderShown = 0, loaderHidden = 0, coinRefreshes = 0, adInits = 0;
  std::vector<std::string> sounds;
  std::vector<int> reported;
  std::vector<std::pair<std::string, bool>> purchases;
};
