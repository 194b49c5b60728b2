// Test fixture for the game's foundation: a fresh settings store, cleared static state (phase
// flags, singletons, hooks), desktop SDKs, a portrait screen and helpers to step game time and to
// tap a button through the real UI hit test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/controller.h"
#include "core/dont_destroy.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "core/loader_service.h"
#include "core/navigation.h"
#include "economy/economy_hooks.h"
#include "economy/purchase_manager.h"
#include "economy/score_manager.h"
#include "economy/store_manager.h"
#include "platform/canvas/button.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input.h"
#include "platform/input/input_feed.h"
#include "platform/prefs/prefs.h"
#include "platform/render/screen.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"
#include "platform/sdk/sdk.h"
#include "scene/game_scene.h"
#include "services/sound_manager.h"
#include "ui/incentive_pop_up.h"
#include "ui/pop_up.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "ui/ui_message.h"

inline void ResetGameStatics() {
  GlobalData::isInPreGame = GlobalData::isInGamePlay = GlobalData::isGameOver = false;
  GlobalData::isInPause = GlobalData::isReviveTaken = GlobalData::isInPurchasePage = GlobalData::isToMove =
      false;
  Controller::self = nullptr;
  GameController::OnGameStart.Clear();
  Navigation::Instance = nullptr;
  DontDestroy::Instance = nullptr;
  LoaderService::Instance = nullptr;
  UI::Instance = nullptr;
  PopUp::Instance = nullptr;
  IncentivePopUp::Instance = nullptr;
  IncentivePopUp::isVideoAvailable = nullptr;
  UIMessage::Instance = nullptr;
  UIButton::hasOwnUnits = nullptr;
  SoundManager::Instance = nullptr;
  SoundManager::isSound = true;
  SoundManager::updateSoundIcon = nullptr;
  StoreManager::instance = nullptr;
  StoreManager::ResetRunState();
  StoreManager::OnPurchaseComplete.Clear();
  StoreManager::OnStoreInitialized.Clear();
  PurchaseManager::Instance = nullptr;
  ScoreManager::Instance = nullptr;
  EconomyHooks::Reset();
}

class GameFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1 / 60.f;

  void SetUp() override {
    zen::Prefs::OpenInMemory();
    ResetGameStatics();
    zen::Sdk::ResetToDesktop();
    zen::Input::Reset();
    zen::Time::Reset();
    zen::Screen::SetSize(720, 1280);
    world.MakeCurrent();
    world.SetSceneBuilder(GAME_SCENE, BuildGameScene);
  }
  void TearDown() override {
    zen::UiDrawQueue::Clear();
    zen::Log::SetEcho(true);
    EconomyHooks::Reset();
  }

  void Frame() {
    world.Frame(kFrame);
    zen::UiDrawQueue::Clear();  // no renderer drains it in these tests
  }
  /// Steps whole frames until `seconds` of game time have passed.
  void Run(float seconds) {
    for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) Frame();
  }
  /// Taps the centre of the named button (down in one frame, up in the next); false when no
  /// such button can be pressed now.
  bool Press(const std::string& name) {
    zen::EventSystem* es = zen::EventSystem::current();
    if (!es) return false;
    auto names = es->HittableButtons();
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
    for (zen::Button* b : zen::FindObjectsOfType<zen::Button>()) {
      if (b->gameObject().name() != name) continue;
      zen::Vec2 c = b->GetComponent<zen::RectTransform>()->screenCenter();
      zen::InputFeed::PointerDown(c.x, c.y);
      Frame();
      zen::InputFeed::PointerUp(c.x, c.y);
      Frame();
      return true;
    }
    return false;
  }
  bool Hittable(const std::string& name) {
    auto names = zen::EventSystem::current()->HittableButtons();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  /// Loads the game scene as the application does for the first scene of a run.
  void StartGame() {
    world.LoadSceneImmediate(GAME_SCENE);
    Frame();
  }

  zen::World world;
};
