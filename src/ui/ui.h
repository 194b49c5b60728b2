// The page manager: one full-screen page is current at a time. A swap asks the current page to
// leave, waits for the page's answer, optionally destroys it, creates the new page from its
// template under the UI canvas, and can cover the swap with a loading panel that fades in and out.
#pragma once

#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/canvas/image.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "ui/ui_page.h"

/// Page manager; one per game scene.
class UI : public zen::Behaviour {
 public:
  /// Taken at creation while empty.
  static inline zen::Ref<UI> Instance;

  /// Every created page becomes a child of this canvas.
  zen::Ref<zen::Canvas> UICanvas;
  /// Full-screen loading panel, inactive when not in use.
  zen::Ref<zen::Image> iLoadingPanel;
  /// Page templates.
  zen::Ref<zen::GameObject> menuPrefab;
  zen::Ref<zen::GameObject> gamePlayPrefab;
  zen::Ref<zen::GameObject> gameOverPrefab;
  zen::Ref<zen::GameObject> purchasePrefab;
  /// Known page templates, searched by name to record the previous page.
  std::vector<zen::Ref<zen::GameObject>> pages;
  /// Template of the page that was current before the last swap.
  zen::Ref<zen::GameObject> previousActivePage;
  /// The page shown now; the scene starts with its first page here.
  zen::Ref<zen::GameObject> currentActivePage;
  /// True from the start of a swap until the new page exists.
  bool isLoading = false;

  void Awake() override;
  /// Puts a UIPage on the scene's first page.
  void Start() override;

  /// Replaces the current page by a new one made from `UIPagePrefab`; ignored while a swap runs.
  void Show(zen::GameObject* UIPagePrefab, bool isToDestroy, bool isToShowLoadingPanel);
  /// Asks the current page to leave; once it answers, destroys it if `isToDestroy` and calls
  /// `isHidden(true)`. With no current page, or a page that cannot answer, `isHidden` is called
  /// at once so the swap is never left hanging.
  void HideCurrentPage(bool isToDestroy, const PageCallback& isHidden);
  /// The page manager's fade of an image's alpha to `aValue` over `duration`.
  zen::Routine FadeTo(zen::Image* image, float aValue, float duration);
  /// Fades the loading panel out and deactivates it.
  zen::Routine HideLoadingPanel();

  /// The name of the current page, or empty.
  std::string currentPageName() const;

 private:
  zen::Routine Swap(zen::Ref<zen::GameObject> prefab, bool isToDestroy, bool isToShowLoadingPanel);
  void CreatePage(const zen::GameObject& prefab);
};
