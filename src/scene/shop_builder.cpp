/*
 * Assembles the shop page template, three gift and offer panels and the menu's shop card from
 * code, with no stored layout. BuildShopScreens is the entry: it registers the page builder, loads
 * the template into the page manager, then builds the panels closed on a canvas of their own.
 * Product ids from the catalogue drive the content, since TroopOf turns an id into a troop and the
 * id also names the carousel item. Builders create the objects, hand pointers to them to the
 * behaviour components and bind the buttons; the components do the rest at run time. Panels are
 * found again by name, both when a menu button opens one and when the automation state is read, so
 * these names must agree across the functions.
 */
#include "scene/shop_builder.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "battle/troop_roster_data.h"
#include "camera/motion.h"
#include "camera/swipe_gesture.h"
#include "core/global_data.h"
#include "core/navigation.h"
#include "economy/economy_hooks.h"
#include "economy/item_info.h"
#include "economy/shop_catalogue.h"
#include "economy/store_manager.h"
#include "platform/app/automation.h"
#include "platform/canvas/button.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/image.h"
#include "platform/canvas/rect_transform.h"
#include "platform/canvas/scroll_rect.h"
#include "platform/canvas/text.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "scene/ui_layout.h"
#include "ui/deploy_troop_picture.h"
#include "ui/gift_panels.h"
#include "ui/incentive_pop_up.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "ui/ui_game_currency_balance.h"
#include "ui/ui_purchase.h"
#include "ui/vertical_scroll_grid_layout_group.h"

namespace {

using zen::Color;
using zen::GameObject;
using zen::RectTransform;
using zen::Transform;
using zen::Vec2;
using namespace UiLayout;
using namespace UiLayout::Colors;

// kGo marks the selected tab and the buy colour, and kLocked is the backing of a troop not yet
// owned, against kPaper for an owned one.
constexpr Color kGo = Color::Hex(0xff9f1c);
constexpr Color kSky = Color::Hex(0x5aa9e6);
constexpr Color kLocked = Color::Hex(0xc9d6e3);

// Above the pages, below the popups (which stand at 20 and more).
constexpr int kPanelsOrder = 10;

// Handles to the parts a caller may still change. The button sits on the root object, while face
// and label are siblings below it, so recolouring the face leaves the text as it is.
struct Raised {
  zen::Button* button;
  zen::Image* face;
  zen::Text* label;
};

// Builds the look and the touch area but binds nothing; each caller adds its own listener. The
// corner radius follows the height: a button 96 high gets 0.32 * 96, about 31.
Raised RaisedButton(const char* name, Transform* parent, Vec2 size, Vec2 pos, Color color,
                    const std::string& text, int fontSize) {
  // The root takes the touches; its children draw after it, so the base lies under the face.
  RectTransform* root = Rect(name, parent, size, pos);
  // An image with zero alpha gives the button a graphic to be touched without showing. Base, face
  // and label come from Box and Label, which switch their own raycast target off.
  zen::Image* hit = root->gameObject().AddComponent<zen::Image>();
  hit->color = Color(1, 1, 1, 0);
  Box("Base", &root->transform(), size, {0, -6}, Color(0, 0, 0, 0.28f), size.y * 0.32f);
  zen::Image* face = Box("Face", &root->transform(), size, {0, 0}, color, size.y * 0.32f);
  zen::Button* b = root->gameObject().AddComponent<zen::Button>();
  zen::Text* label = Label("Label", &root->transform(), size, {0, 2}, text, fontSize, kWhite);
  label->effect = zen::TextEffect::Shadow;
  label->effectColor = Color(0, 0, 0, 0.25f);
  return {b, face, label};
}

// "MagicStickBearer" -> "MAGIC STICK BEARER".
std::string DisplayName(const std::string& name) {
  // A space goes before each capital except the first letter, so a run of capitals is split too:
  // "ABTest" gives "A B TEST". The casts to unsigned char are needed because the character
  // functions are undefined for negative values.
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i > 0 && std::isupper(static_cast<unsigned char>(name[i]))) out += ' ';
    out += char(std::toupper(static_cast<unsigned char>(name[i])));
  }
  return out;
}

// The troop of a product id "item_N" (troop N - 1), or none.
const TroopDef* TroopOf(const std::string& id) {
  // Searching backwards from position 0 is a prefix test. "item_7" parses to 7 and gives index 6;
  // "item_" or "item_x" parses to 0, which the range check turns into null, as it does a number
  // past the end of the roster.
  const auto& troops = TroopRosterData::Get().troops;
  if (id.rfind("item_", 0) != 0) return nullptr;
  const int n = std::atoi(id.c_str() + 5);
  return n >= 1 && n <= int(troops.size()) ? &troops[size_t(n - 1)] : nullptr;
}

void Portrait(Transform* parent, const TroopDef& troop, Vec2 pos, float scale) {
  RectTransform* holder = Rect("Portrait", parent, {88, 88}, pos);
  holder->transform().SetLocalScale({scale, scale, 1});
  zen::Image* pic = holder->gameObject().AddComponent<zen::Image>();
  // Transparent while it has no picture, so that no blank white square covers the halo. The
  // troop's first letter stands there meanwhile and is handed over as the placeholder.
  pic->color = Color(1, 1, 1, 0);
  pic->raycastTarget = false;
  zen::Text* initial =
      Label("Initial", &holder->transform(), {88, 88}, {}, troop.name.substr(0, 1), 56, kInk);
  DeployTroopPicture* p = holder->gameObject().AddComponent<DeployTroopPicture>();
  p->templateName = troop.name;
  p->picture = pic;
  p->placeholder = &initial->gameObject();
}

// One carousel item: the lower-case product id names it; its buy button buys it.
void BuildItem(Transform* panel, const std::string& id, const std::string& key, ScrollSnapLayoutGroup* slg) {
  // May be null for an id outside the roster. The item is still built and can be bought, with the
  // raw id as its name and no portrait.
  const TroopDef* troop = TroopOf(id);
  // The object's name is data here: the automation state reads it back as the product id when it
  // asks for ownership, so a decorated name would break that lookup.
  zen::Image* bg = Box(id.c_str(), panel, {190, 250}, {}, kLocked, 28);
  bg->raycastTarget = true;  // a tap on a side item reaches the carousel
  Transform* t = &bg->transform();
  GameObject* go = &bg->gameObject();
  ItemInfo* info = go->AddComponent<ItemInfo>();
  info->key = key;
  Disc("Halo", t, 140, {0, 40}, Color(1, 1, 1, 0.55f));
  if (troop) Portrait(t, *troop, {0, 40}, 1.35f);
  Label("Name", t, {180, 40}, {0, -50}, troop ? DisplayName(troop->name) : id, 20, kInk)->wrap = true;
  std::string buyName = "Buy_" + id;
  // The label starts empty because it is passed to the view as its price text. The face colour
  // given here is likewise a start value, as the view receives its own buy and owned colours.
  Raised buy = RaisedButton(buyName.c_str(), t, {160, 54}, {0, -97}, kYes, "", 26);
  zen::Image* coin = Disc("Coin", &buy.button->transform(), 26, {-52, 2}, kGold);
  // Shifted right to make room for the coin, which is 26 wide at -52 and so reaches from -65 to
  // -39 on a button whose left edge is at -80.
  buy.label->rectTransform()->SetAnchoredPosition({12, 2});
  ShopItemView* view = go->AddComponent<ShopItemView>();
  view->info = info;
  view->background = bg;
  view->buyImage = buy.face;
  view->priceText = buy.label;
  view->coinIcon = &coin->gameObject();
  view->buyButton = buy.button;
  view->carousel = slg;
  view->ownedColor = kPaper;
  view->notOwnedColor = kLocked;
  view->buyColor = kGo;
  view->ownedButtonColor = kBlue;
  buy.button->AddPersistentListener(view, &ShopItemView::Buy);
}

// A null group gives an empty carousel, not a null result, so the page and the grid can store the
// pointer without a special case.
ScrollSnapLayoutGroup* BuildCarousel(const char* name, Transform* page, float y, const ShopGroup* group) {
  RectTransform* rt = Rect(name, page, {720, 340}, {0, y});
  // Replaces the fixed 720 width set by Rect: with the anchors at both sides and a size delta of 0
  // across, the strip is as wide as its parent and keeps its height of 340.
  rt->SetAnchors({0, 0.5f}, {1, 0.5f});
  rt->SetSizeDelta({0, 340});
  GameObject* go = &rt->gameObject();
  zen::Image* strip = go->AddComponent<zen::Image>();
  strip->color = Color(0, 0, 0, 0.12f);
  zen::ScrollRect* sr = go->AddComponent<zen::ScrollRect>();
  // A shine turning behind the centred item.
  zen::Image* shine = Box("Shine", &rt->transform(), {250, 250}, {0, 20}, Color(1, 1, 1, 0.22f), 40);
  shine->gameObject().AddComponent<SimpleRotation>()->rotationSpeed = -30;
  // The second square starts 45 degrees ahead and turns at the same speed, so the two keep that
  // angle and read as one eight-pointed star.
  zen::Image* shine2 = Box("Shine2", &rt->transform(), {250, 250}, {0, 20}, Color(1, 1, 1, 0.16f), 40);
  shine2->transform().SetLocalEulerAngles({0, 0, 45});
  shine2->gameObject().AddComponent<SimpleRotation>()->rotationSpeed = -30;
  // Created after the shines so that the items draw over them. The centre marker is a sibling of
  // this panel, not a child, so it stays in place while the panel scrolls.
  RectTransform* panel = Rect("PutItemsUnderThisObject", &rt->transform(), {0, 0}, {0, 0});
  RectTransform* centre = Rect("CenterTransform", &rt->transform(), {0, 0}, {0, 0});
  sr->content = panel;
  ScrollSnapLayoutGroup* slg = go->AddComponent<ScrollSnapLayoutGroup>();
  slg->scrollPanel = panel;
  slg->centerTransform = &centre->transform();
  slg->putItemsUnderThisObject = &panel->gameObject();
  // Wide enough for the centred item: 190 * 1.2 is 228 and a neighbour is 190 * 0.85, or 161.5.
  // Their halves add up to 194.75, so items with centres 215 apart do not touch.
  slg->spacing = 215;
  slg->selectedSize = 1.2f;
  slg->deselectedSize = 0.85f;
  if (group)
    for (const std::string& id : group->items) BuildItem(&panel->transform(), id, group->key, slg);
  go->SetActive(false);  // placed and activated by the page when it starts
  return slg;
}

// A category tab in the tab row: selecting it shows `panel` and hides the other tabs' panels.
UICategoryView* CategoryTab(const char* name, RectTransform* row, float x, const char* label,
                            Transform* panel) {
  // Tabs are 210 wide and stand 222 apart, which leaves gaps of 12. The view must sit on the
  // button's own object, a direct child of the row, because the automation state looks for it
  // among the row's children.
  Raised tab = RaisedButton(name, &row->transform(), {210, 76}, {x, 0}, kInk, label, 30);
  UICategoryView* view = tab.button->gameObject().AddComponent<UICategoryView>();
  view->objectToActive = &panel->gameObject();
  view->tabFace = tab.face;
  view->selectedColor = kGo;
  view->idleColor = Color(0.17f, 0.18f, 0.26f, 0.55f);
  // Overrides the colour passed to RaisedButton, so each tab starts idle; BuildShopPage then marks
  // the one shown first.
  tab.face->color = view->idleColor;
  tab.button->AddPersistentListener(view, &UICategoryView::Select);
  return view;
}

// Ties a catalogue group to the carousel and the tab that show it, which is what a grid tile needs
// to lead there. The group is null when the catalogue lacks it, and BuildGrid then skips the
// entry.
struct GridSource {
  const ShopGroup* group;
  ScrollSnapLayoutGroup* carousel;
  UICategoryView* tab;
};

// Every item of every category in a vertical grid; a tap on a cell opens its category on it.
void BuildGrid(Transform* panel, const std::vector<GridSource>& sources) {
  // Must run after the carousels and tabs exist, since the tiles keep pointers to them. Four cells
  // of 150 with three gaps of 14 take 642 of the 680 units of width.
  RectTransform* view = Rect("AllTroopsGrid", panel, {680, 760}, {0, 20});
  zen::Image* back = view->gameObject().AddComponent<zen::Image>();
  back->color = Color(0, 0, 0, 0.12f);
  zen::ScrollRect* sr = view->gameObject().AddComponent<zen::ScrollRect>();
  sr->horizontal = false;
  RectTransform* content = RectTransform::Create("PutItemsUnderThisObject", &view->transform());
  // Anchored and pivoted at the top edge, so when the content gets taller it extends downwards and
  // the first row stays at the top.
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 0});
  sr->content = content;
  VerticalScrollGridLayoutGroup* grid = view->gameObject().AddComponent<VerticalScrollGridLayoutGroup>();
  grid->scrollPanel = content;
  grid->putItemsUnderThisObject = &content->gameObject();
  grid->columns = 4;
  grid->cellSize = {150, 172};
  grid->cellSpacing = {14, 14};
  for (const GridSource& src : sources) {
    if (!src.group) continue;
    for (const std::string& id : src.group->items) {
      const TroopDef* troop = TroopOf(id);
      // The prefix keeps a tile's name distinct from the carousel item of the same product, which
      // has the bare id.
      const std::string name = "Grid_" + id;
      RectTransform* cell = Rect(name.c_str(), &content->transform(), grid->cellSize, {});
      // As in RaisedButton, an invisible image on the cell takes the tap, because the tile's
      // visible parts are boxes, discs and labels that take none.
      zen::Image* hit = cell->gameObject().AddComponent<zen::Image>();
      hit->color = Color(1, 1, 1, 0);
      zen::Image* bg = Box("Tile", &cell->transform(), grid->cellSize, {}, kLocked, 22);
      Disc("Halo", &bg->transform(), 96, {0, 26}, Color(1, 1, 1, 0.55f));
      if (troop) Portrait(&bg->transform(), *troop, {0, 26}, 0.95f);
      Label("Name", &bg->transform(), {144, 30}, {0, -42}, troop ? DisplayName(troop->name) : id, 15, kInk);
      zen::Image* coin = Disc("Coin", &bg->transform(), 20, {-34, -68}, kGold);
      // Left empty and handed to the tile, which also gets the coin beside it and both background
      // colours.
      zen::Text* price = Label("Price", &bg->transform(), {120, 30}, {8, -68}, "", 20, kInk);
      zen::Button* button = cell->gameObject().AddComponent<zen::Button>();
      ShopGridTile* tile = cell->gameObject().AddComponent<ShopGridTile>();
      tile->productId = id;
      tile->carousel = src.carousel;
      tile->category = src.tab;
      tile->background = bg;
      tile->priceText = price;
      tile->coinIcon = &coin->gameObject();
      tile->ownedColor = kPaper;
      tile->notOwnedColor = kLocked;
      button->AddPersistentListener(tile, &ShopGridTile::Open);
    }
  }
}

// The shop page template.
void BuildShopPage(GameObject& root) {
  RectTransform* rt = Stretch(root.AddComponent<RectTransform>());
  Transform* t = &rt->transform();
  // The groups looked up below point into this local catalogue, so they may be used while the page
  // is being built but must not be stored in a component or captured by a listener.
  auto catalogue = ShopCatalogue::Load();
  UIPurchase* page = root.AddComponent<UIPurchase>();
  root.AddComponent<SwipeGesture>();
  // First of the visible children, so everything added later draws over it.
  zen::Image* bg =
      Stretch(RectTransform::Create("ShopBackground", t))->gameObject().AddComponent<zen::Image>();
  bg->color = kSky;

  zen::Text* title = Label("ShopTitle", t, {400, 100}, {0, 560}, "SHOP", 72, kWhite);
  title->effect = zen::TextEffect::Outline;
  title->effectColor = kInk;
  title->effectDistance = {3, -3};
  Raised back = RaisedButton("ShopBackButton", t, {240, 96}, {0, -560}, kNo, "BACK", 40);
  // The navigation is looked up at the press, not when the template is built, so the template
  // holds no pointer to it; without one the press does nothing.
  back.button->AddPersistentListener([] {
    if (Navigation* n = Navigation::Instance.get()) n->Back();
  });

  zen::Image* coins = Box("CoinDisplay", t, {190, 70}, {255, 560}, Color(0, 0, 0, 0.25f), 35);
  Disc("CoinIcon", &coins->transform(), 48, {-62, 0}, kGold);
  // One text serves the balance counter, the page currency component and the page itself, so a
  // change to it affects three users.
  zen::Text* balance = Label("CoinText", &coins->transform(), {120, 60}, {22, 0}, "0", 38, kWhite);
  UIGameCurrencyBalance* counter = coins->gameObject().AddComponent<UIGameCurrencyBalance>();
  counter->currencyText = balance;
  UIPurchasePageCurrency* pageCurrency = coins->gameObject().AddComponent<UIPurchasePageCurrency>();
  pageCurrency->currencyText = balance;
  page->currency = balance;
  // The shake moves this inner holder, so the display's own place in the layout stays put.
  page->coinRoot = &coins->transform();

  // Without a catalogue, or without the named group, the pointer stays null and the page still
  // builds, with an empty carousel and no tiles for that group.
  const ShopGroup* players = catalogue ? catalogue->FindGroup("player") : nullptr;
  const ShopGroup* sticks = catalogue ? catalogue->FindGroup("stick") : nullptr;
  // One tab a category; the third shows every item at once.
  RectTransform* tabs = Rect("CategoryTabs", t, {660, 84}, {0, 445});
  // The three panels cover the same area, the tab row included. They carry no image of their own,
  // so they do not take the row's touches.
  Transform* warriors = &Stretch(RectTransform::Create("WarriorsPanel", t))->transform();
  Transform* casters = &Stretch(RectTransform::Create("CastersPanel", t))->transform();
  Transform* all = &Stretch(RectTransform::Create("AllTroopsPanel", t))->transform();
  UICategoryView* warriorsTab = CategoryTab("WarriorsTab", tabs, -222, "WARRIORS", warriors);
  UICategoryView* castersTab = CategoryTab("CastersTab", tabs, 0, "CASTERS", casters);
  // The view is not kept, because no grid tile leads to this tab.
  CategoryTab("AllTroopsTab", tabs, 222, "ALL", all);
  page->playerGroup = BuildCarousel("PlayerGroup", warriors, 140, players);
  page->stickGroup = BuildCarousel("StickGroup", casters, 140, sticks);
  BuildGrid(all,
            {{players, page->playerGroup.get(), warriorsTab}, {sticks, page->stickGroup.get(), castersTab}});
  // The template must start in a consistent state, as no tab has been pressed yet: the warriors
  // panel stays active, the other two are hidden, and the matching tab is coloured by hand.
  casters->gameObject().SetActive(false);
  all->gameObject().SetActive(false);
  warriorsTab->tabFace->color = warriorsTab->selectedColor;

  // The swipe hint sways under each carousel.
  for (Transform* panel : {warriors, casters}) {
    // A child of the category panel, so it disappears with its carousel; the grid panel gets none.
    zen::Text* hint = Label("SwipeHint", panel, {400, 60}, {0, -130}, "< SWIPE TO BROWSE >", 32, kWhite);
    XMove* sway = hint->gameObject().AddComponent<XMove>();
    sway->minX = -14;
    sway->maxX = 14;
    sway->moveDuration = 0.05f;
    sway->randomDirection = false;
  }
  Label("BuyHint", t, {640, 50}, {0, -480}, "WIN LEVELS FOR COINS - NEW TROOPS JOIN YOUR DEPLOY BAR", 22,
        Color(1, 1, 1, 0.85f));
}

// --- Panels ---

zen::Image* PanelCard(const char* name, Transform* canvas, const char* title, GameObject** panelOut) {
  // Returns the card, where the contents go, and gives the full-screen root through `panelOut`.
  // The behaviour component belongs on that root, so that activating or hiding it covers the
  // dimming and the card together.
  RectTransform* root = Stretch(RectTransform::Create(name, canvas));
  // Built closed: the panel's components come alive only when a button opens it.
  root->gameObject().SetActive(false);
  zen::Image* dim = root->gameObject().AddComponent<zen::Image>();
  dim->color = Color(0, 0, 0, 0.7f);
  zen::Image* card = Box("Card", &root->transform(), {620, 760}, {0, 20}, kPaper, 48);
  zen::Text* t = Label("Title", &card->transform(), {560, 90}, {0, 300}, title, 56, kInk);
  t->effect = zen::TextEffect::Shadow;
  t->effectColor = Color(0, 0, 0, 0.15f);
  *panelOut = &root->gameObject();
  return card;
}

// The parts are fractions of `size`. At 220 the body is 220 by 187 and the lid about 246 by 53,
// centred 79 above the middle, so it overhangs the body on both sides. The ribbons come after the
// lid to draw over it.
zen::Image* GiftBoxPicture(const char* name, Transform* parent, Vec2 pos, float size) {
  zen::Image* box = Box(name, parent, {size, size * 0.85f}, pos, kNo, 18);
  // Box turns touches off; the body needs them because the callers put a button on it.
  box->raycastTarget = true;
  Box("Lid", &box->transform(), {size * 1.12f, size * 0.24f}, {0, size * 0.36f}, Color::Hex(0xc23b3a), 12);
  Box("RibbonV", &box->transform(), {size * 0.18f, size * 0.85f}, {0, 0}, kGold, 0);
  Box("RibbonH", &box->transform(), {size * 1.12f, size * 0.12f}, {0, size * 0.36f}, kGold, 0);
  Disc("BowL", &box->transform(), size * 0.3f, {-size * 0.16f, size * 0.55f}, kGold);
  Disc("BowR", &box->transform(), size * 0.3f, {size * 0.16f, size * 0.55f}, kGold);
  return box;
}

void BuildFreeGift(Transform* canvas) {
  GameObject* panel = nullptr;
  zen::Image* card = PanelCard("FreeGiftPanel", canvas, "FREE GIFT", &panel);
  Transform* c = &card->transform();
  UIFreeGift* gift = panel->AddComponent<UIFreeGift>();
  // The coin amounts the component is given to work with.
  gift->giftvalues = {20, 30, 40, 50};
  RectTransform* holder = Rect("GiftBoxHolder", c, {260, 260}, {0, 40});
  zen::Image* box = GiftBoxPicture("GiftBox", &holder->transform(), {0, 0}, 220);
  zen::Button* tap = box->gameObject().AddComponent<zen::Button>();
  tap->AddPersistentListener(gift, &UIFreeGift::OpenGiftBox);
  gift->UIGiftBoxHolder = &holder->gameObject();
  gift->UIGiftBox = &box->gameObject();
  // Lies on the same spot as the box holder, as the next-gift text does on the tutorial's, so
  // showing both of a pair at once would overlap them. The component holds all four.
  zen::Text* value = Label("GiftValue", c, {400, 140}, {0, 40}, "0", 120, kGo);
  value->effect = zen::TextEffect::Outline;
  value->effectColor = kInk;
  value->effectDistance = {3, -3};
  gift->UIGiftValue = value;
  zen::Text* tutorial = Label("Tutorial", c, {500, 60}, {0, -170}, "TAP THE BOX TO OPEN IT", 34, kInk);
  tutorial->gameObject().AddComponent<XMove>()->randomDirection = false;
  if (auto* m = tutorial->gameObject().GetComponent<XMove>()) {
    m->minX = -8;
    m->maxX = 8;
    m->moveDuration = 0.08f;
  }
  gift->tutorial = &tutorial->gameObject();
  zen::Text* later = Label("NextGift", c, {560, 60}, {0, -170}, "", 26, kInk);
  gift->nextGiftText = later;
  Raised back = RaisedButton("FreeGiftBackButton", c, {260, 96}, {0, -290}, kBlue, "CLOSE", 40);
  // Closing is refused while the box is opening, so the sequence is not cut off halfway. Back runs
  // before the panel is hidden. The captured pointer is to a component on the panel that contains
  // this button.
  back.button->AddPersistentListener([gift] {
    if (gift->isOpening()) return;
    gift->Back();
    gift->gameObject().SetActive(false);
  });
  gift->backButton = &back.button->gameObject();
  panel->SetActive(false);
}

void BuildCharacterGift(Transform* canvas, const ShopCatalogue* catalogue) {
  GameObject* panel = nullptr;
  zen::Image* card = PanelCard("CharacterGiftPanel", canvas, "A GIFT FOR YOU", &panel);
  Transform* c = &card->transform();
  UICharacterGift* gift = panel->AddComponent<UICharacterGift>();
  // A product becomes a possible gift when its id maps to a troop and it is also listed among the
  // catalogue's products. A group entry such as "item_0" has no troop and is left out; with no
  // catalogue the list stays empty.
  if (catalogue)
    for (const ShopGroup& g : catalogue->groups)
      for (const std::string& id : g.items)
        if (const TroopDef* troop = TroopOf(id);
            troop && catalogue->products.end() !=
                         std::find_if(catalogue->products.begin(), catalogue->products.end(),
                                      [&](const NonConsumableProduct& p) { return p.id == id; }))
          gift->choices.push_back({id, g.key, troop->name, DisplayName(troop->name)});
  // The road and the car bringing the box.
  Box("Road", c, {620, 30}, {0, -60}, Color::Hex(0x8d99ae), 0);
  // Starts to the right of the card: at x 850 and 280 wide its left edge is at 710, while the card
  // ends at 310.
  RectTransform* carRt = Rect("Car", c, {280, 120}, {850, -10});
  Transform* car = &carRt->transform();
  Box("Body", car, {280, 80}, {0, -10}, kBlue, 24);
  Box("Cabin", car, {130, 60}, {-50, 40}, Color::Hex(0x2f6fd0), 18);
  Disc("WheelL", car, 56, {-85, -48}, kInk);
  Disc("WheelR", car, 56, {85, -48}, kInk);
  // Parented to the car, so it moves along with it. The component gets this object and the holder
  // inside it separately, and the tap belongs to the picture within both.
  RectTransform* boxRt = Rect("GiftBox", car, {180, 180}, {40, 110});
  RectTransform* holder = Rect("GiftBoxHolder", &boxRt->transform(), {180, 180}, {0, 0});
  zen::Image* picture = GiftBoxPicture("Box", &holder->transform(), {0, 0}, 150);
  zen::Button* tap = picture->gameObject().AddComponent<zen::Button>();
  tap->AddPersistentListener(gift, &UICharacterGift::OpenGiftBox);
  gift->UICar = &carRt->gameObject();
  gift->UIGiftBox = &boxRt->gameObject();
  gift->UIGiftBoxHolder = &holder->gameObject();
  // The showcase of the given troop.
  RectTransform* show = Rect("Showcase", c, {300, 300}, {0, 80});
  Disc("Halo", &show->transform(), 260, {0, 0}, Color(1, 0.85f, 0.3f, 0.5f))
      ->gameObject()
      .AddComponent<ZRotation>();
  RectTransform* picRt = Rect("Character", &show->transform(), {88, 88}, {0, 0});
  picRt->transform().SetLocalScale({2.6f, 2.6f, 1});
  zen::Image* pic = picRt->gameObject().AddComponent<zen::Image>();
  pic->color = Color(1, 1, 1, 0);
  pic->raycastTarget = false;
  // Unlike Portrait, no troop name or placeholder is set, because the troop is not known while the
  // panel is being built. The 88 unit picture at scale 2.6 is about 229 wide and fits the halo of
  // 260.
  DeployTroopPicture* portrait = picRt->gameObject().AddComponent<DeployTroopPicture>();
  portrait->picture = pic;
  gift->UICharacterMeshParent = &picRt->gameObject();
  gift->UICharacterShowCase = &show->gameObject();
  gift->giftText = Label("GiftText", c, {580, 60}, {0, -150}, "", 30, kInk);
  Raised back = RaisedButton("CharacterGiftBackButton", c, {260, 96}, {0, -290}, kBlue, "CLOSE", 40);
  back.button->AddPersistentListener([gift] {
    if (gift->isOpening()) return;
    gift->Back();
    gift->gameObject().SetActive(false);
  });
  gift->UIBackButton = &back.button->gameObject();
  panel->SetActive(false);
}

// The reward of 50 is written out separately in the amount, the offer text, the grant and the
// popup, so these must be changed together.
void BuildVideoOffer(Transform* canvas) {
  GameObject* panel = nullptr;
  zen::Image* card = PanelCard("VideoOfferPanel", canvas, "BONUS COINS", &panel);
  Transform* c = &card->transform();
  UIVideoOffer* offer = panel->AddComponent<UIVideoOffer>();
  Disc("CoinBig", c, 170, {0, 130}, kGold);
  Label("CoinAmount", c, {200, 100}, {0, 130}, "50", 64, kInk);
  Label("OfferText", c, {560, 60}, {0, -10}, "WATCH A VIDEO FOR 50 COINS", 32, kInk);
  Box("BarBack", c, {480, 34}, {0, -70}, Color::Hex(0xe3d7c3), 17);
  zen::Image* fill = Box("CountdownBar", c, {480, 34}, {0, -70}, kGo, 17);
  // A filled image lets the offer shorten the bar through its fill amount, with no change to its
  // size, over a backing of the same place and dimensions.
  fill->type = zen::ImageType::Filled;
  fill->fillMethod = zen::FillMethod::Horizontal;
  offer->fillImage = fill;
  Raised watch = RaisedButton("WatchVideoButton", c, {320, 110}, {0, -180}, kYes, "WATCH", 48);
  watch.button->AddPersistentListener(offer, &UIVideoOffer::Click);
  Raised skip = RaisedButton("SkipOfferButton", c, {220, 80}, {0, -300}, kNo, "NO THANKS", 30);
  skip.button->AddPersistentListener(offer, &UIVideoOffer::Close);
  offer->skipButton = &skip.button->gameObject();
  // Holds the panel pointer by value, since the local variable is gone by the time an event fires.
  auto close = [panel] { panel->SetActive(false); };
  // Of the three outcomes, this is the one that pays. The coins are given before the popup is
  // looked up, so a scene without a popup still grants them; the panel closes last.
  offer->onVideoFinished.Add([close] {
    StoreManager::GiveProduct(StoreManager::DEFAULT_VIRTUAL_CURENCY, 50);
    if (IncentivePopUp* p = IncentivePopUp::Instance.get())
      p->Open("", "50 COINS!", "OK", false, [](bool) {});
    close();
  });
  offer->onVideoNotFinished.Add(close);
  offer->onClosed.Add(close);
  panel->SetActive(false);
}

// The panels start inactive, so the search goes through their parent and walks down from there.
// Null means that the panels have not been built or that the name differs from the one given to
// PanelCard.
GameObject* FindPanel(const char* name) {
  GameObject* panels = GameObject::Find("GiftPanels");
  Transform* t = panels ? panels->transform().FindDeep(name) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

// A panel that cannot be found is ignored, so a menu button does no harm in a scene without it.
void OpenPanel(const char* name) {
  if (GameObject* p = FindPanel(name)) p->SetActive(true);
}

// The callback captures nothing and looks up the page and panels at each reading, so it holds no
// pointer into a scene that may be gone.
void RegisterShopState() {
  zen::Automation::RegisterState("shop", [](nlohmann::json& s) {
    nlohmann::json shop = nlohmann::json::object();
    UIPurchase* page = UIPurchase::Instance.get();
    shop["open"] = page != nullptr;
    // The carousels, shake count and tab are reported just while a page exists; a reader must
    // expect these keys to be absent otherwise. Owned products and coins follow outside this block
    // and are present either way.
    if (page) {
      for (auto [name, slg] :
           {std::pair{"player", page->playerGroup.get()}, std::pair{"stick", page->stickGroup.get()}}) {
        if (!slg) continue;
        nlohmann::json g = nlohmann::json::object();
        zen::GameObject* centred = slg->centredItem();
        g["centred"] = centred ? centred->name() : "";
        g["dragging"] = slg->isDraggingNow();
        nlohmann::json items = nlohmann::json::array();
        for (auto& item : slg->items) {
          // An entry whose object is gone is passed over before its name and price are read.
          if (!item) continue;
          ItemInfo* info = item->GetComponent<ItemInfo>();
          items.push_back({{"id", item->name()},
                           {"price", info ? info->GetItemPrice() : 0},
                           {"owned", StoreManager::IsPurchased(item->name())}});
        }
        g["items"] = items;
        shop[name] = g;
      }
      shop["shakes"] = page->shakes();
      // Stays empty when no tab is selected; if several were, the last in the row would be
      // reported.
      std::string tab;
      if (zen::Transform* row = page->transform().FindDeep("CategoryTabs"))
        for (zen::Transform* c : row->children())
          if (UICategoryView* v = c->gameObject().GetComponent<UICategoryView>(); v && v->selected())
            tab = c->gameObject().name();
      shop["tab"] = tab;
    }
    nlohmann::json owned = nlohmann::json::array();
    if (StoreManager* store = StoreManager::instance.get())
      for (const auto& p : store->nonConsumableProducts)
        if (StoreManager::IsPurchased(p.id)) owned.push_back(p.id);
    shop["owned"] = owned;
    shop["coins"] = StoreManager::GetBalance(StoreManager::DEFAULT_VIRTUAL_CURENCY);
    s["shop"] = shop;

    nlohmann::json gifts = nlohmann::json::object();
    GameObject* free = FindPanel("FreeGiftPanel");
    UIFreeGift* fg = free ? free->GetComponent<UIFreeGift>() : nullptr;
    // The value is the label's text while the label itself is switched on, and empty otherwise.
    // That flag is separate from "open", which also depends on the parents being active.
    gifts["free"] = {
        {"open", free && free->activeInHierarchy()},
        {"opening", fg && fg->isOpening()},
        {"due", UIFreeGift::IsGiftDue()},
        {"value",
         fg && fg->UIGiftValue && fg->UIGiftValue->gameObject().activeSelf() ? fg->UIGiftValue->text() : ""}};
    GameObject* ch = FindPanel("CharacterGiftPanel");
    UICharacterGift* cg = ch ? ch->GetComponent<UICharacterGift>() : nullptr;
    // Whether this gift is due is asked of the component, so it reads false if the panel is
    // missing, whereas the free gift answers through a static call.
    gifts["character"] = {{"open", ch && ch->activeInHierarchy()},
                          {"opening", cg && cg->isOpening()},
                          {"due", cg && cg->IsGiftDue()},
                          {"gifted", cg ? cg->giftedId() : ""}};
    GameObject* vo = FindPanel("VideoOfferPanel");
    UIVideoOffer* offer = vo ? vo->GetComponent<UIVideoOffer>() : nullptr;
    gifts["video"] = {{"open", vo && vo->activeInHierarchy()},
                      {"running", offer && offer->running()},
                      {"remaining", offer ? offer->remaining() : 0.f},
                      {"skipShown", offer && offer->skipButton && offer->skipButton->activeSelf()}};
    s["gifts"] = gifts;
  });
}

}  // namespace

void BuildShopScreens(UI& ui) {
  // Registration outlasts a single call, so building the screens again skips it. If the load gives
  // null, the page manager is left without a shop page but the gift panels are still built.
  if (!zen::Resources::IsRegistered(PURCHASE_PAGE_PATH))
    zen::Resources::Register(PURCHASE_PAGE_PATH, BuildShopPage);
  if (GameObject* tmpl = zen::Resources::Load(PURCHASE_PAGE_PATH)) {
    ui.purchasePrefab = tmpl;
    ui.pages.emplace_back(tmpl);
  }
  // FindPanel looks this object up by name, so the two strings must stay equal.
  GameObject* root = GameObject::Create("GiftPanels", &ui.transform());
  zen::Canvas* canvas = MakeCanvas("GiftCanvas", &root->transform(), kPanelsOrder);
  auto catalogue = ShopCatalogue::Load();
  BuildFreeGift(&canvas->transform());
  // The pointer to the local catalogue is used during the call alone: the builder fills its list
  // of choices and keeps no reference to the catalogue.
  BuildCharacterGift(&canvas->transform(), catalogue ? &*catalogue : nullptr);
  BuildVideoOffer(&canvas->transform());
  RegisterShopState();
}

// These names repeat those passed to PanelCard. They are resolved at the press, so the menu can be
// built before the panels are.
void OpenFreeGiftPanel() { OpenPanel("FreeGiftPanel"); }
void OpenCharacterGiftPanel() { OpenPanel("CharacterGiftPanel"); }
void OpenVideoOfferPanel() { OpenPanel("VideoOfferPanel"); }

void BuildMenuShopPanel(Transform* shopPanel, UIButton* ops) {
  zen::Image* dim = shopPanel->gameObject().AddComponent<zen::Image>();
  dim->color = Color(0, 0, 0, 0.6f);
  zen::Image* card = Box("ShopCard", shopPanel, {600, 700}, {0, 0}, kPaper, 48);
  Transform* c = &card->transform();
  Label("ShopCardTitle", c, {540, 90}, {0, 270}, "SHOP", 60, kInk);
  // One row of the card: `op` is called on the menu's button component, and `open` is an optional
  // free function, null where the operation needs no panel of this file.
  struct Entry {
    const char* name;
    const char* label;
    Color color;
    void (UIButton::*op)();
    void (*open)();
  };
  const Entry entries[] = {
      {"CharactersButton", "NEW TROOPS", kBlue, &UIButton::Purchase, nullptr},
      {"CharacterGiftButton", "SURPRISE GIFT", kNo, &UIButton::OpenCharacterGiftPanel,
       &OpenCharacterGiftPanel},
      {"VideoOfferButton", "BONUS COINS", kGo, &UIButton::PlayButtonSound, &OpenVideoOfferPanel}};
  // Rows stand at 140, 5 and -130. With a height of 100 that leaves gaps of 35, and the last row
  // ends at -180, above the close button's top edge at -227.
  float y = 140;
  for (const Entry& e : entries) {
    Raised b = RaisedButton(e.name, c, {420, 100}, {0, y}, e.color, e.label, 36);
    // The operation is added before the opener, so the button's own action is bound first and the
    // panel second.
    b.button->AddPersistentListener(ops, e.op);
    if (e.open) b.button->AddPersistentListener(e.open);
    y -= 135;
  }
  Raised close = RaisedButton("CloseShopButton", c, {240, 86}, {0, -270}, kInk, "CLOSE", 34);
  close.button->AddPersistentListener(ops, &UIButton::CloseShop);
}
