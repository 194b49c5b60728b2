// The page manager's swap contract: a swap completes only through the page's answer, a second
// Show during a swap is dropped, and a swap with nothing to leave still completes.
#include "core/game_fixture.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/image.h"
#include "platform/scene/messages.h"

namespace {

// A page that answers "OnUIDisabling" when the test tells it to.
class HeldPage : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t) { t.Add("OnUIDisabling", &HeldPage::OnUIDisabling); }
  void OnUIDisabling(PageCallback cb) {
    ++asked;
    pending = std::move(cb);
  }
  void Answer() {
    if (auto cb = std::move(pending)) cb(true);
  }
  PageCallback pending;
  int asked = 0;
};

class PageSwapTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    zen::GameObject* go = zen::GameObject::Create("UI");
    go->SetActive(false);
    ui = go->AddComponent<UI>();
    zen::Canvas* canvas = zen::Canvas::Create("UICanvas", &go->transform());
    ui->UICanvas = canvas;
    zen::Image* panel = zen::RectTransform::Create("LoadingPanel", &canvas->transform())
                            ->gameObject()
                            .AddComponent<zen::Image>();
    panel->color = zen::Color(0, 0, 0, 0);
    panel->gameObject().SetActive(false);
    ui->iLoadingPanel = panel;
    menu = Template("Menu");
    shop = Template("Shop");
    over = Template("GameOver");
    ui->pages = {menu, shop, over};
    first = zen::Instantiate(*menu, &canvas->transform());
    first->SetName("Menu");
    ui->currentActivePage = first;
    go->SetActive(true);
    Frame();
  }
  zen::GameObject* Template(const char* name) {
    zen::GameObject* t = zen::GameObject::Create(name, &world.templateRoot().transform());
    t->AddComponent<zen::RectTransform>();
    t->AddComponent<HeldPage>();
    return t;
  }
  HeldPage* Current() {
    return ui->currentActivePage ? ui->currentActivePage->GetComponent<HeldPage>() : nullptr;
  }
  int PagesNamed(const std::string& name) {
    int n = 0;
    for (HeldPage* p : world.FindObjectsOfType<HeldPage>(true))
      if (p->gameObject().name() == name && !p->gameObject().isDestroyQueued()) ++n;
    return n;
  }

  UI* ui = nullptr;
  zen::GameObject *menu = nullptr, *shop = nullptr, *over = nullptr, *first = nullptr;
};

TEST_F(PageSwapTest, FirstPageGetsTheMarker) { EXPECT_NE(first->GetComponent<UIPage>(), nullptr); }

TEST_F(PageSwapTest, SwapCompletesOnlyThroughThePagesAnswer) {
  zen::Ref<zen::GameObject> leaving(first);
  HeldPage* page = Current();
  ui->Show(shop, true, false);
  EXPECT_TRUE(ui->isLoading);
  Run(2.f);
  EXPECT_EQ(page->asked, 1);
  EXPECT_TRUE(ui->isLoading);  // no timeout ends a swap
  EXPECT_EQ(ui->currentPageName(), "Menu");
  EXPECT_EQ(PagesNamed("Shop"), 0);
  page->Answer();
  EXPECT_FALSE(ui->isLoading);
  EXPECT_EQ(ui->currentPageName(), "Shop");
  EXPECT_EQ(ui->previousActivePage.get(), menu);
  EXPECT_NE(ui->currentActivePage->GetComponent<UIPage>(), nullptr);
  EXPECT_EQ(ui->currentActivePage->transform().parent(), &ui->UICanvas->transform());
  Frame();
  EXPECT_FALSE(leaving);  // isToDestroy
}

TEST_F(PageSwapTest, SecondShowDuringASwapIsDropped) {
  HeldPage* page = Current();
  ui->Show(shop, true, true);
  ui->Show(over, true, false);
  ui->Show(shop, true, true);  // the double tap on the shop button
  Run(0.5f);
  EXPECT_EQ(page->asked, 1);  // read now: the page is destroyed once it has answered
  page->Answer();
  Run(0.5f);
  EXPECT_EQ(PagesNamed("Shop"), 1);
  EXPECT_EQ(PagesNamed("GameOver"), 0);
}

TEST_F(PageSwapTest, PageKeptWhenNotToBeDestroyed) {
  zen::Ref<zen::GameObject> leaving(first);
  ui->Show(shop, false, false);
  Current()->Answer();
  Run(0.1f);
  EXPECT_TRUE(leaving);
  EXPECT_EQ(ui->currentPageName(), "Shop");
}

TEST_F(PageSwapTest, LoadingPanelCoversTheSwapAndEndsInactive) {
  zen::Image* panel = ui->iLoadingPanel.get();
  HeldPage* page = Current();
  ui->Show(shop, true, true);
  EXPECT_TRUE(panel->gameObject().activeSelf());
  Run(0.1f);
  EXPECT_EQ(page->asked, 0);  // the page is asked once the panel covers the screen
  Run(0.2f);
  EXPECT_EQ(page->asked, 1);
  EXPECT_EQ(panel->color.a, 1.f);
  page->Answer();
  Run(0.3f);
  EXPECT_EQ(panel->color.a, 0.f);
  EXPECT_FALSE(panel->gameObject().activeSelf());
}

TEST_F(PageSwapTest, SwapWithoutThePanelStillEndsWithItInactive) {
  ui->Show(shop, true, false);
  Current()->Answer();
  Run(0.3f);
  EXPECT_FALSE(ui->iLoadingPanel->gameObject().activeSelf());
}

// Without a page to leave, the swap used to wait for an answer that can never come and every
// later Show was dropped.
TEST_F(PageSwapTest, SwapWithNoCurrentPageCompletes) {
  zen::DestroyImmediate(first);
  ui->Show(shop, true, false);
  EXPECT_FALSE(ui->isLoading);
  EXPECT_EQ(ui->currentPageName(), "Shop");
  ui->Show(over, true, false);  // later swaps are not blocked
  Current()->Answer();
  EXPECT_EQ(ui->currentPageName(), "GameOver");
}

TEST_F(PageSwapTest, PageThatCannotAnswerIsLeftAtOnce) {
  zen::Log::SetEcho(false);
  world.DestroyImmediate(first->GetComponent<HeldPage>());
  ui->Show(over, true, false);
  EXPECT_FALSE(ui->isLoading);
  EXPECT_EQ(ui->currentPageName(), "GameOver");
  EXPECT_TRUE(zen::Log::Contains("no OnUIDisabling answer"));
}

TEST_F(PageSwapTest, AnAnswerGivenTwiceCreatesOnePage) {
  HeldPage* page = Current();
  ui->Show(shop, true, false);
  PageCallback cb = page->pending;
  cb(true);
  cb(false);
  EXPECT_EQ(PagesNamed("Shop"), 1);
}

TEST_F(PageSwapTest, MissingTemplateOfPagesLeavesPreviousUnchanged) {
  ui->pages.clear();
  ui->Show(shop, true, false);
  Current()->Answer();
  EXPECT_EQ(ui->previousActivePage.get(), nullptr);
}

}  // namespace
