/*
 * Runs page swaps as a chain of callbacks. Show starts Swap, which may fade in the loading panel
 * and then hands HideCurrentPage a continuation that builds the next page once the current one has
 * answered. The isLoading flag spans that whole chain and turns further Show calls away;
 * CreatePage clears it, as does the branch for a lost template. Handles are held as Ref across
 * waits because their objects can be destroyed meanwhile.
 */
#include "ui/ui.h"

#include "platform/canvas/rect_transform.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

void UI::Awake() {
  if (!Instance) Instance = this;
}

void UI::Start() {
  if (zen::GameObject* page = currentActivePage.get())
    if (!page->GetComponent<UIPage>()) page->AddComponent<UIPage>();
}

std::string UI::currentPageName() const {
  return currentActivePage ? currentActivePage->name() : std::string();
}

void UI::Show(zen::GameObject* UIPagePrefab, bool isToDestroy, bool isToShowLoadingPanel) {
  if (isLoading) return;
  if (!UIPagePrefab) {
    zen::Log::Warning("UI: Show without a page template");
    return;
  }
  StartCoroutine(Swap(UIPagePrefab, isToDestroy, isToShowLoadingPanel));
}

zen::Routine UI::Swap(zen::Ref<zen::GameObject> prefab, bool isToDestroy, bool isToShowLoadingPanel) {
  isLoading = true;
  if (isToShowLoadingPanel && iLoadingPanel) {
    iLoadingPanel->gameObject().SetActive(true);
    co_await FadeTo(iLoadingPanel.get(), 1, 0.2f);
  }
  zen::Ref<UI> self(this);
  HideCurrentPage(isToDestroy, [self, prefab](bool) {
    if (!self) return;
    if (!prefab) {
      // The template went away during the swap: end it without a page rather than hang.
      zen::Log::Warning("UI: the page template was destroyed during the swap");
      self->isLoading = false;
      return;
    }
    self->CreatePage(*prefab);
  });
  // The routine may end before the page has answered, so isLoading is not cleared here; the
  // continuation does that.
  co_await zen::NextFrame{};
}

void UI::HideCurrentPage(bool isToDestroy, const PageCallback& isHidden) {
  zen::GameObject* page = currentActivePage.get();
  if (!page) {
    // Nothing to leave: go straight on, so the swap completes instead of blocking every later one.
    if (isHidden) isHidden(true);
    return;
  }
  // Matching by name works because CreatePage gives each page its template's name. Without a match
  // previousActivePage keeps its old value.
  for (auto& t : pages)
    if (t && t->name() == page->name()) {
      previousActivePage = t;
      break;
    }
  UIPage* marker = page->GetComponent<UIPage>();
  if (!marker) marker = page->AddComponent<UIPage>();
  zen::Ref<UI> self(this);
  zen::Ref<zen::GameObject> leaving(page);
  // The flag is shared so that all copies of the callback see the same answer.
  auto answered = std::make_shared<bool>(false);
  PageCallback onHidden = [self, leaving, isToDestroy, isHidden, answered](bool) {
    if (*answered) return;  // a page that answers twice must not create two pages
    *answered = true;
    if (isToDestroy && leaving) zen::Destroy(leaving.get());
    if (isHidden) isHidden(true);
  };
  if (!marker->Hide(onHidden)) {
    zen::Log::Warningf("UI: page %s has no OnUIDisabling answer; it is left at once", page->name().c_str());
    onHidden(true);
  }
}

void UI::CreatePage(const zen::GameObject& prefab) {
  zen::Transform* parent = UICanvas ? &UICanvas->transform() : nullptr;
  zen::GameObject* page = zen::Instantiate(prefab, parent);
  page->transform().SetLocalScale(prefab.transform().localScale());
  page->transform().SetLocalRotation(prefab.transform().localRotation());
  if (auto* rt = page->GetComponent<zen::RectTransform>()) {
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
  }
  // The order matters: the offsets are zeroed first and the local position is set last, so the
  // position has the final say.
  page->transform().SetLocalPosition({0, 0, 0});
  if (!page->GetComponent<UIPage>()) page->AddComponent<UIPage>();
  page->SetName(prefab.name());
  currentActivePage = page;
  isLoading = false;
  StartCoroutine(HideLoadingPanel());
}

zen::Routine UI::FadeTo(zen::Image* image, float aValue, float duration) {
  zen::Ref<zen::Image> target(image);
  if (!target) co_return;
  zen::Color start = target->color;
  zen::Color goal = start.WithAlpha(aValue);
  // At 0.05 s per frame and a duration of 0.2 s, t grows by 0.25, so the fade takes about four
  // frames. The clamp makes the last step land on the goal even when a long frame carries t past
  // 1.
  float t = 0;
  while (t < 1) {
    t += zen::Time::deltaTime() / duration;
    if (!target) co_return;
    target->color = zen::Lerp(start, goal, zen::Clamp01(t));
    co_await zen::NextFrame{};
  }
}

zen::Routine UI::HideLoadingPanel() {
  zen::Ref<zen::Image> panel = iLoadingPanel;
  if (!panel) co_return;
  co_await FadeTo(panel.get(), 0, 0.2f);
  if (panel) panel->gameObject().SetActive(false);
}
