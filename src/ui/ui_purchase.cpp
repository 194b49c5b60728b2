/*
 * Runs the shop: it keeps two snapping carousels, their item tiles, the category tabs and the coin
 * display in step with ownership and selection. A centred item goes from a carousel's OnSelect
 * through SelectOwned to PurchaseManager, whose OnSelectItem signal reaches both the page, which
 * reacts to missing coins, and the item tiles, which redraw. Ownership comes from StoreManager and
 * the current choice from the preferences under the item's key. Object names double as product
 * ids, so renaming an item object breaks both lookups.
 */
#include "ui/ui_purchase.h"

#include "camera/swipe_gesture.h"
#include "core/global_data.h"
#include "economy/purchase_manager.h"
#include "economy/store_manager.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/transform.h"
#include "platform/tween/tweens.h"
#include "services/analytics_service.h"
#include "ui/incentive_pop_up.h"

void UIPurchase::Awake() {
  if (!Instance) Instance = this;
}

void UIPurchase::OnEnable() {
  AnalyticsService::Report("purchase_scene");
  PurchaseManager::OnSelectItem.Add(this, &UIPurchase::OnSelectItem);
  SwipeGesture::OnSwipe.Add(this, &UIPurchase::OnSwipe);
}

void UIPurchase::OnDisable() {
  // Mirrors OnEnable pair for pair, so a disabled page reacts to neither purchases nor swipes.
  PurchaseManager::OnSelectItem.Remove(this, &UIPurchase::OnSelectItem);
  SwipeGesture::OnSwipe.Remove(this, &UIPurchase::OnSwipe);
}

void UIPurchase::Start() {
  // Order matters: the rows are placed while setting up, then shown, and only then listened to. A
  // selection raised during placing or activation therefore never reaches the handlers below.
  SetPositions(playerGroup.get());
  SetPositions(stickGroup.get());
  if (playerGroup) playerGroup->gameObject().SetActive(true);
  if (stickGroup) stickGroup->gameObject().SetActive(true);
  if (playerGroup) playerGroup->OnSelect.Add(this, &UIPurchase::Player_ScrollSnapLayoutGroup_OnSelect);
  if (stickGroup) stickGroup->OnSelect.Add(this, &UIPurchase::Stick_ScrollSnapLayoutGroup_OnSelect);
}

void UIPurchase::OnDestroy() {
  if (playerGroup) playerGroup->OnSelect.Remove(this, &UIPurchase::Player_ScrollSnapLayoutGroup_OnSelect);
  if (stickGroup) stickGroup->OnSelect.Remove(this, &UIPurchase::Stick_ScrollSnapLayoutGroup_OnSelect);
  // The shake moves the coin display's transform, so it must not outlive the page.
  if (notEnoughCurrencySequence.IsActive()) notEnoughCurrencySequence.Kill();
  // Leaving the shop (the scene reload destroys the page) ends the shop's phase.
  GlobalData::isInPurchasePage = false;
}

void UIPurchase::OnUIDisabling(PageCallback isFinished) {
  if (isFinished) isFinished(true);
}

void UIPurchase::SetPositions(ScrollSnapLayoutGroup* slg) {
  if (!slg || !slg->scrollPanel) return;
  const auto& children = slg->scrollPanel->transform().children();
  if (children.empty()) return;
  ItemInfo* first = children.front()->gameObject().GetComponent<ItemInfo>();
  if (!first) return;
  // The first child's key stands for the whole row, so all items of one carousel have to share it.
  const std::string stored = zen::Prefs::GetString(first->key, "");
  // The row is laid out at the carousel's spacing when it initialises; place the item as it will stand.
  int index = 0;
  for (zen::Transform* c : children) {
    // Hidden children take up no slot and must not advance the index. With a spacing of 300, the
    // third active child is placed at 600, however many hidden ones precede it.
    if (!c->gameObject().activeSelf()) continue;
    if (c->gameObject().name() == stored) {
      if (auto* rt = c->gameObject().GetComponent<zen::RectTransform>())
        rt->SetAnchoredPosition(slg->scrollType == ScrollType::Horizontal
                                    ? zen::Vec2{float(index) * slg->spacing, 0}
                                    : zen::Vec2{0, float(index) * slg->spacing});
      slg->MoveTo(&c->gameObject());
      return;
    }
    ++index;
  }
}

void UIPurchase::SelectOwned(zen::GameObject* item) {
  // Items not yet owned can be scrolled into the centre without becoming the selection.
  if (!item || !StoreManager::IsPurchased(item->name())) return;
  if (PurchaseManager* pm = PurchaseManager::Instance.get())
    if (ItemInfo* info = item->GetComponent<ItemInfo>()) pm->Select(info, true);
}

void UIPurchase::Player_ScrollSnapLayoutGroup_OnSelect(zen::GameObject* item) { SelectOwned(item); }
void UIPurchase::Stick_ScrollSnapLayoutGroup_OnSelect(zen::GameObject* item) { SelectOwned(item); }

void UIPurchase::OnSelectItem(ItemInfo*, bool notEnoughCurrency) {
  if (notEnoughCurrency) NotEnoughVC();
}

void UIPurchase::NotEnoughVC() {
  if (IncentivePopUp* p = IncentivePopUp::Instance.get()) p->OpenCoinPopUp();
  // Two running sequences would pull the same x position in different directions, so the old one
  // ends first.
  if (notEnoughCurrencySequence.IsActive()) notEnoughCurrencySequence.Kill();
  // The coin offer above opens even when the page has no coin display to shake.
  if (!coinRoot) return;
  zen::Transform* t = coinRoot.get();
  // Each press starts from the resting place, not from where a cut-off shake left the display.
  zen::Vec3 p = t->localPosition();
  t->SetLocalPosition({0, p.y, p.z});
  notEnoughCurrencySequence = zen::Tweens::NewSequence(t)
                                  .Append(zen::Tweens::LocalMoveX(t, -9, 0.1f))
                                  .Append(zen::Tweens::LocalMoveX(t, 9, 0.1f))
                                  .Append(zen::Tweens::LocalMoveX(t, 0, 0.1f));
  ++shakes_;
}

void UIPurchase::OnSwipe(const std::string& direction, zen::Vec3, zen::Vec3) {
  if (direction != "left" && direction != "right") return;
  // The carousel whose rectangle holds the swipe's start.
  SwipeGesture* g = GetComponent<SwipeGesture>();
  if (!g) return;
  for (ScrollSnapLayoutGroup* slg : {playerGroup.get(), stickGroup.get()}) {
    auto* rt = slg ? slg->GetComponent<zen::RectTransform>() : nullptr;
    // Only the carousel of the shown tab.
    if (!rt || !slg->gameObject().activeInHierarchy() || !rt->ContainsScreenPoint(g->startPos)) continue;
    // Swiping left moves on to the next item. With negative spacing the row runs the other way, so
    // the sign flips: a left swipe gives 1 at spacing 300 and -1 at spacing -300.
    const int along = direction == "left" ? 1 : -1;
    slg->Flick(slg->spacing < 0 ? -along : along);
  }
}

void UIPurchasePageCurrency::UpdateCurrency(int balance) {
  if (Instance && Instance->currencyText) Instance->currencyText->SetText(std::to_string(balance));
}

void UIPurchasePageCurrency::NotEnoughCurrency() {
  if (Instance && Instance->anim) Instance->anim->SetTrigger("triggerNotEnoughRuby");
}

void ShopItemView::OnEnable() {
  if (info) info->OnLookChanged.Add(this, &ShopItemView::ShowLook);
  // Every tile listens to every selection, not just its own, so that the tile losing the selection
  // changes from "SELECTED" back to "OWNED".
  PurchaseManager::OnSelectItem.Add(this, &ShopItemView::OnSelected);
}

void ShopItemView::OnDisable() {
  if (info) info->OnLookChanged.Remove(this, &ShopItemView::ShowLook);
  PurchaseManager::OnSelectItem.Remove(this, &ShopItemView::OnSelected);
}

void ShopItemView::Start() { ShowLook(info && StoreManager::IsPurchased(info->GetItemName())); }

void ShopItemView::Update() {
  const bool centred = carousel && carousel->centredItem() == &gameObject();
  // Written only when the state changes, since this runs each frame.
  if (buyButton && buyButton->enabled() != centred) buyButton->SetEnabled(centred);
}

void ShopItemView::Buy() {
  if (info) info->BuyCharacter(info.get());
}

void ShopItemView::ShowLook(bool owned) {
  if (background) background->color = owned ? ownedColor : notOwnedColor;
  if (buyImage) buyImage->color = owned ? ownedButtonColor : buyColor;
  if (coinIcon) coinIcon->SetActive(!owned);
  if (!priceText || !info) return;
  if (!owned) {
    priceText->SetText(std::to_string(info->GetItemPrice()));
    return;
  }
  // The preference holds one item name per key, so among items sharing a key only the one with
  // that name reads "SELECTED".
  const bool selected = zen::Prefs::GetString(info->key, "") == info->GetItemName();
  priceText->SetText(selected ? "SELECTED" : "OWNED");
}

void UICategoryView::Select() {
  zen::Transform* row = transform().parent();
  if (row)
    for (zen::Transform* t : row->children())
      if (UICategoryView* v = t->gameObject().GetComponent<UICategoryView>(); v && v != this) {
        if (v->objectToActive) v->objectToActive->SetActive(false);
        if (v->tabFace) v->tabFace->color = v->idleColor;
      }
  // This tab comes after its siblings have been switched off, so a panel shared with one of them
  // still ends up visible.
  if (tabFace) tabFace->color = selectedColor;
  if (objectToActive) objectToActive->SetActive(true);
}

void ShopGridTile::Update() {
  const int owned = StoreManager::IsPurchased(productId) ? 1 : 0;
  // shown_ starts at -1, which matches neither state, so the first update always draws; later ones
  // draw only when ownership flips.
  if (owned == shown_) return;
  shown_ = owned;
  if (background) background->color = owned ? ownedColor : notOwnedColor;
  if (coinIcon) coinIcon->SetActive(!owned);
  if (!priceText) return;
  // The catalogue's price, as the item's own tile reads it.
  int price = 0;
  // An id that is not in the catalogue leaves the price at 0; if an id appears twice, the last
  // entry counts.
  if (StoreManager* store = StoreManager::instance.get())
    for (const auto& p : store->nonConsumableProducts)
      if (p.id == productId) price = p.price;
  priceText->SetText(owned ? "OWNED" : std::to_string(price));
}

void ShopGridTile::Open() {
  // Selecting the category first brings up its panel before the carousel is asked to centre the
  // item.
  if (category) category->Select();
  if (!carousel) return;
  const auto& items = carousel->items;
  // The match is by object name, and its index in the carousel's item list is what CenterOn
  // receives; without a match the carousel stays put.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] && items[i]->name() == productId) carousel->CenterOn(int(i));
}
