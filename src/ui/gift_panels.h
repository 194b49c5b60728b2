// The gift and offer panels outside the battle: the free gift (a box that drops in, opens on a tap
// and pays a random amount of coins, restarting the daily timer), the character gift (a box driven
// in on a car that gives a troop type once) and the video offer (a countdown bar offering a
// rewarded video, with a skip button after a few seconds).
#pragma once

#include <string>
#include <vector>

#include "economy/item_info.h"
#include "platform/anim/animator.h"
#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/render/particle_system.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"

/// The daily free gift.
class UIFreeGift : public zen::Behaviour {
 public:
  /// The open panel; cleared when it is disabled.
  static inline zen::Ref<UIFreeGift> Instance;
  zen::Ref<zen::GameObject> backButton;
  /// Tap hint, hidden once the box is tapped.
  zen::Ref<zen::GameObject> tutorial;
  zen::Ref<zen::GameObject> UIGiftBox;
  /// Holder that drops in and squashes.
  zen::Ref<zen::GameObject> UIGiftBoxHolder;
  zen::Ref<zen::Text> UIGiftValue;
  zen::Ref<zen::ParticleSystem> coinParticleSystem;
  /// Trigger "triggerToOpen" (optional: without one the box shakes open).
  zen::Ref<zen::Animator> UIGiftBoxAnimator;
  zen::Ref<zen::Animator> UIGiftValueAnimator;
  /// Shows when the next gift is due while none is (optional).
  zen::Ref<zen::Text> nextGiftText;
  /// The amounts, one drawn with equal chance.
  std::vector<int> giftvalues{20, 20};

  void OnEnable() override;
  void OnDisable() override;
  /// A tap on the box: opens it when no opening is under way and a gift is due.
  void OpenGiftBox();
  /// Plays the button sound unless the box is opening (the panel is closed by the button's binding).
  void Back();
  /// Draws an amount, pays it and shows it; answers it.
  int GetRandomGiftValue();
  /// A gift is due: the first-time gift has not been taken, or the daily interval has passed since
  /// the last one. A clock set back before the last gift answers false.
  static bool IsGiftDue();
  bool isOpening() const { return !isToClose; }

 private:
  zen::Routine ShowGiftBox();
  zen::Routine StartToOpen();
  bool isToClose = true;
};

/// One troop type the character gift can give: its product id, the carousel key it is stored
/// under when selected, and its troop template name and display name.
struct GiftChoice {
  std::string id;
  std::string key;
  std::string templateName;
  std::string displayName;
};

/// The first-time character gift: a troop type given once.
class UICharacterGift : public zen::Behaviour {
 public:
  static inline zen::Ref<UICharacterGift> Instance;
  /// Settings key of the gift's taken flag (1 once a character has been given).
  static constexpr const char* TAKEN_KEY = "CHARACTER_GIFT_TAKEN";
  zen::Ref<zen::GameObject> UIBackButton;
  zen::Ref<zen::GameObject> UIUseCoinButton;
  zen::Ref<zen::GameObject> UICharacterShowCase;
  /// Where the gifted troop's portrait appears.
  zen::Ref<zen::GameObject> UICharacterMeshParent;
  zen::Ref<zen::GameObject> UICar;
  zen::Ref<zen::GameObject> UIGiftBox;
  zen::Ref<zen::GameObject> UIGiftBoxHolder;
  zen::Ref<zen::Animator> UIGiftBoxAnimator;
  zen::Ref<zen::ParticleSystem> particle;
  /// Names the gifted troop once the box is open ("" before).
  zen::Ref<zen::Text> giftText;
  /// The troop types that can be given (scene-set from the catalogue and the roster).
  std::vector<GiftChoice> choices;

  void OnEnable() override;
  void OnDisable() override;
  void OpenGiftBox();
  void Back();
  void ShowcaseCharacter() {}
  /// The gift has not been given yet and some troop type is still locked.
  bool IsGiftDue() const;
  /// The product id given by this panel, or "".
  const std::string& giftedId() const { return giftedId_; }
  bool isOpening() const { return !isToClose; }
  bool isFinishedOpening() const { return isFinished; }

 private:
  zen::Routine ShowGiftBox();
  zen::Routine StartToOpen();
  void Give();
  bool isToClose = true;
  bool isFinished = false;
  zen::Ref<ItemInfo> info;
  std::string giftedId_;
};

/// The video offer: an 8 s countdown with a watch button and a skip button from 3.2 s on.
class UIVideoOffer : public zen::Behaviour {
 public:
  zen::Ref<zen::Image> fillImage;
  zen::Ref<zen::GameObject> skipButton;
  zen::Event<void()> onVideoStarted;
  zen::Event<void()> onVideoFinished;
  zen::Event<void()> onVideoNotFinished;
  zen::Event<void()> onClosed;

  void OnEnable() override;
  void Update() override;
  /// Accepts the offer: stops the countdown and asks for a rewarded video.
  void Click();
  /// Skips the offer.
  void Close();
  float remaining() const { return deltaTime; }
  bool running() const { return isRunning; }

 private:
  float deltaTime = 1;
  bool isRunning = true;
};
