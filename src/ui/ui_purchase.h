// UIPurchase: the character shop page. Two snapping carousels (characters, and a second category)
// of catalogue items; an owned item scrolled into the centre becomes the selection; buying with too
// few coins shakes the page's coin display and opens the coin offer. Also the page's coin text
// (UIPurchasePageCurrency) and the category tab marker (UICategoryView).
#pragma once

#include <string>

#include "economy/item_info.h"
#include "platform/anim/animator.h"
#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "platform/tween/tween.h"
#include "ui/scroll_snap_layout_group.h"
#include "ui/ui_page.h"

class UIPurchase : public zen::Behaviour {
 public:
  /// Set at creation while empty; while it is a live page the play button does nothing.
  static inline zen::Ref<UIPurchase> Instance;
  zen::Ref<zen::Canvas> canvas;
  zen::Ref<zen::Text> currency;
  zen::Ref<zen::Animator> notEnoughVCAnim;
  /// The page's coin display, shaken when coins are short.
  zen::Ref<zen::Transform> coinRoot;
  zen::Ref<ScrollSnapLayoutGroup> playerGroup;
  zen::Ref<ScrollSnapLayoutGroup> stickGroup;

  static void RegisterMessages(zen::MessageTable& t) { t.Add("OnUIDisabling", &UIPurchase::OnUIDisabling); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

  /// Page contract: answers at once.
  void OnUIDisabling(PageCallback isFinished);
  /// Places the carousel on the item stored under its items' key (before it initialises).
  void SetPositions(ScrollSnapLayoutGroup* slg);
  void Player_ScrollSnapLayoutGroup_OnSelect(zen::GameObject* item);
  void Stick_ScrollSnapLayoutGroup_OnSelect(zen::GameObject* item);
  void OnSelectItem(ItemInfo* info, bool notEnoughCurrency);
  /// Opens the coin offer and shakes the coin display (-9, 9, 0 over 0.3 s), restarting a running shake.
  void NotEnoughVC();
  /// A recognised swipe over a carousel moves it at least one item.
  void OnSwipe(const std::string& direction, zen::Vec3 swipeRotation, zen::Vec3 playerRotateDirection);

  /// How many shakes have been started (tools and tests).
  int shakes() const { return shakes_; }

 private:
  static void SelectOwned(zen::GameObject* item);
  zen::Sequence notEnoughCurrencySequence;
  int shakes_ = 0;
};

/// The coin text of the shop page (static operations on Instance; nothing without one).
class UIPurchasePageCurrency : public zen::Behaviour {
 public:
  static inline zen::Ref<UIPurchasePageCurrency> Instance;
  zen::Ref<zen::Text> currencyText;
  zen::Ref<zen::Animator> anim;
  void Awake() override {
    if (!Instance) Instance = this;
  }
  static void UpdateCurrency(int balance);
  static void NotEnoughCurrency();
};

/// A category tab: the panel it stands for. Selecting it shows that panel and hides the panels
/// of the other tabs under the same parent (the tab row).
class UICategoryView : public zen::Behaviour {
 public:
  zen::Ref<zen::GameObject> objectToActive;
  /// The tab's face, tinted to tell the selected tab.
  zen::Ref<zen::Image> tabFace;
  zen::Color selectedColor = zen::Color::White();
  zen::Color idleColor = zen::Color::White();

  /// Bound to the tab's button.
  void Select();
  bool selected() const { return objectToActive && objectToActive->activeSelf(); }
};

/// One cell of the shop's grid of every item: the item's owned state or price; a tap opens the
/// item's category and centres it in that carousel.
class ShopGridTile : public zen::Behaviour {
 public:
  /// The item's product id (its object name in the carousel).
  std::string productId;
  zen::Ref<ScrollSnapLayoutGroup> carousel;
  zen::Ref<UICategoryView> category;
  zen::Ref<zen::Image> background;
  zen::Ref<zen::Text> priceText;
  zen::Ref<zen::GameObject> coinIcon;
  zen::Color ownedColor = zen::Color::White();
  zen::Color notOwnedColor = zen::Color::White();

  void Update() override;
  /// Bound to the tile's button.
  void Open();

 private:
  int shown_ = -1;  // the look last drawn: 1 owned, 0 not owned
};

/// The look of one shop item: background and buy button by owned state, the price or "OWNED" /
/// "SELECTED", and a buy button that only the centred item offers (a tap on a side item centres it).
class ShopItemView : public zen::Behaviour {
 public:
  zen::Ref<ItemInfo> info;
  zen::Ref<zen::Image> background;
  zen::Ref<zen::Image> buyImage;
  zen::Ref<zen::Text> priceText;
  zen::Ref<zen::GameObject> coinIcon;
  zen::Ref<zen::Button> buyButton;
  zen::Ref<ScrollSnapLayoutGroup> carousel;
  zen::Color ownedColor = zen::Color::White();
  zen::Color notOwnedColor = zen::Color::White();
  zen::Color buyColor = zen::Color::White();
  zen::Color ownedButtonColor = zen::Color::White();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  /// The buy button: ItemInfo::BuyCharacter with the item itself.
  void Buy();
  void ShowLook(bool owned);

 private:
  void OnSelected(ItemInfo*, bool) { ShowLook(info && info->showsOwned()); }
};
