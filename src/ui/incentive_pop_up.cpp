/*
 * Runs one canvas that shows either the notice box or the coin-offer box over a dimming panel.
 * Open and OpenCoinPopUp both start Opening, which turns the canvas on, picks the box and grows
 * it; ButtonAction, Cancel and Close all end in StartToClose, which shrinks the box and then turns
 * the canvas off. The panel, the canvas, isOpen and the stored callback are shared by both boxes.
 * Timing comes from the PopUp constants.
 */
#include "ui/incentive_pop_up.h"

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"
#include "util/actions.h"

namespace {
// Overshoot scale: a box grows to 110 % before settling at full size, and swells to it again
// before it shrinks away.
constexpr zen::Vec3 kOver{1.1f, 1.1f, 0};
constexpr zen::Vec3 kNone{0, 0, 0};
}  // namespace

void IncentivePopUp::Awake() {
  if (!Instance) Instance = this;
  SetRenderCamera();
  if (canvas) canvas->gameObject().SetActive(false);
}

void IncentivePopUp::Update() {
  if (zen::Input::GetKeyDown(zen::KeyCode::C)) OpenCoinPopUp();
}

void IncentivePopUp::SetRenderCamera() {
  if (canvas) canvas->worldCamera = zen::Camera::main();
}

void IncentivePopUp::SetPanelAlpha(float a) {
  if (panel) panel->color = panel->color.WithAlpha(a);
}

void IncentivePopUp::Open(const std::string& title, const std::string& details, const std::string& buttonText,
                          bool /*isToActiveCharacterHolder*/, PopUpCallback isButtonClicked) {
  // The main camera is looked up again at each opening, since it may have changed after Awake.
  SetRenderCamera();
  isSubmitClicked = std::move(isButtonClicked);
  if (titleText) titleText->SetText(title);
  if (detailsText) {
    detailsText->SetText(details);
    // An earlier ActiveCharacterHolder may have hidden the text, so it is turned on again here.
    detailsText->gameObject().SetActive(true);
  }
  if (!buttonText.empty() && buttonTextValue) buttonTextValue->SetText(buttonText);
  StartCoroutine(Opening(false));
}

void IncentivePopUp::OpenCoinPopUp() {
  SetRenderCamera();
  StartCoroutine(Opening(true));
}

zen::Routine IncentivePopUp::Opening(bool isCoinPopUp) {
  if (canvas) canvas->gameObject().SetActive(true);
  // Started without waiting, so the fade runs alongside the zoom below.
  if (panel) StartCoroutine(Actions::FadeTo(panel.get(), PopUp::PANEL_ALPHA, PopUp::STEP));
  // Both boxes start from nothing, whatever scale the last closing or OpenWithoutAnimation left.
  if (popUpBox) popUpBox->transform().SetLocalScale(kNone);
  if (coinPopUpBox) coinPopUpBox->transform().SetLocalScale(kNone);
  if (isCoinPopUp) {
    if (popUpBox) popUpBox->SetActive(false);
    if (coinPopUpBox) coinPopUpBox->SetActive(true);
    // Asked anew at each opening. The empty check comes first because calling an empty
    // std::function throws.
    if (watchAd) watchAd->SetActive(isVideoAvailable && isVideoAvailable());
  } else {
    if (popUpBox) popUpBox->SetActive(true);
    if (coinPopUpBox) coinPopUpBox->SetActive(false);
  }
  zen::GameObject* box = isCoinPopUp ? coinPopUpBox.get() : popUpBox.get();
  co_await Actions::ZoomTo(box, kOver, PopUp::STEP);
  // The settling zoom is not awaited, so isOpen turns true after about 0.2 s while the box still
  // takes another 0.2 s to settle.
  StartCoroutine(
      Actions::ZoomTo(isCoinPopUp ? coinPopUpBox.get() : popUpBox.get(), zen::Vec3{1, 1, 1}, PopUp::STEP));
  isOpen = true;
}

zen::Routine IncentivePopUp::StartToClose(PopUpCallback isClicked, bool isCoinPopUp) {
  if (panel) StartCoroutine(Actions::FadeTo(panel.get(), 0, PopUp::STEP));
  // Two awaited steps of 0.2 s: the canvas goes off about 0.4 s after the start, when the panel
  // has long faded.
  co_await Actions::ZoomTo(isCoinPopUp ? coinPopUpBox.get() : popUpBox.get(), kOver, PopUp::STEP);
  co_await Actions::ZoomTo(isCoinPopUp ? coinPopUpBox.get() : popUpBox.get(), kNone, PopUp::STEP);
  if (canvas) canvas->gameObject().SetActive(false);
  // Cleared before the callback, so a callback that asks IsOpen gets false.
  isOpen = false;
  if (isClicked) isClicked(true);
  if (showedCharacter) zen::Destroy(showedCharacter.get());
}

void IncentivePopUp::ButtonAction() {
  PopUpCallback cb = isSubmitClicked;
  if (cancelAnimation) {
    if (cb) cb(true);
    // Closes without a callback, because the press has just been reported.
    Close();
    return;
  }
  StartCoroutine(StartToClose(std::move(cb), false));
}

void IncentivePopUp::Cancel(bool isCoinPopUp) { StartCoroutine(StartToClose(isSubmitClicked, isCoinPopUp)); }

void IncentivePopUp::Close(PopUpCallback isClicked) {
  StartCoroutine(StartToClose(std::move(isClicked), false));
}

void IncentivePopUp::OpenWithoutAnimation() {
  if (canvas) canvas->gameObject().SetActive(true);
  SetPanelAlpha(PopUp::PANEL_ALPHA);
  if (popUpBox) popUpBox->transform().SetLocalScale({1, 1, 0});
  isOpen = true;
}

void IncentivePopUp::FadePanel(float alpha) {
  if (!panel) return;
  // A fade to exactly 1 starts from a clear panel; other values fade from the current alpha.
  if (alpha == 1) SetPanelAlpha(0);
  StartCoroutine(Actions::FadeTo(panel.get(), alpha, PopUp::STEP));
}

void IncentivePopUp::ActiveCharacterHolder() {
  if (characterHolder) characterHolder->SetActive(true);
  if (detailsText) detailsText->gameObject().SetActive(false);
}
