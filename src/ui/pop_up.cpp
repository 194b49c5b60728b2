/*
 * Drives one canvas with two boxes: the question box, which zooms in and out or appears at once,
 * and the revive box, which has no animation. Opening either one stores a pair of callbacks;
 * Submit and Cancel pass the matching one to Close, which picks the immediate or the animated way
 * by looking at which box is active. The callback normally runs after the popup counts as closed;
 * Submit reverses that order when cancelAnimation is set.
 */
#include "ui/pop_up.h"

#include "services/sound_manager.h"
#include "util/actions.h"

namespace {
constexpr zen::Vec3 kOver{1.1f, 1.1f, 0};
constexpr zen::Vec3 kFull{1, 1, 0};
constexpr zen::Vec3 kNone{0, 0, 0};

// An empty text hides the button and leaves its label as it was.
void ShowButton(zen::GameObject* button, zen::Text* label, const std::string& text) {
  if (!button) return;
  button->SetActive(!text.empty());
  if (!text.empty() && label) label->SetText(text);
}

void PlayButtonSound() {
  if (SoundManager* m = SoundManager::Instance.get()) m->PlaySound(m->button.get());
}
}  // namespace

void PopUp::Awake() {
  if (!Instance) Instance = this;
  SetCanvasActive(false);
}

void PopUp::SetCanvasActive(bool on) {
  if (canvas) canvas->gameObject().SetActive(on);
}

void PopUp::SetPanelAlpha(float a) {
  if (panel) panel->color = panel->color.WithAlpha(a);
}

void PopUp::Open(const std::string& title, const std::string& details, const std::string& submitText,
                 const std::string& cancelText, bool noAnimation, PopUpCallback onSubmit,
                 PopUpCallback onCancel) {
  // Close takes its immediate branch while the revive box is active, so that box must be off for
  // the question box to close with its zoom.
  if (revivePopUp) revivePopUp->SetActive(false);
  if (popUpBox) popUpBox->SetActive(true);
  isSubmitClicked = std::move(onSubmit);
  isCancelClicked = std::move(onCancel);
  cancelAnimation = noAnimation;
  if (titleTextValue) titleTextValue->SetText(title);
  if (detailsTextValue) detailsTextValue->SetText(details);
  if (submit) submit->SetActive(false);
  if (cancel) cancel->SetActive(false);
  ShowButton(submit.get(), submitTextValue.get(), submitText);
  ShowButton(cancel.get(), cancelTextValue.get(), cancelText);
  if (cancelAnimation)
    OpenWithoutAnimation();
  else
    StartCoroutine(Opening());
}

void PopUp::OpenWithoutAnimation() {
  SetCanvasActive(true);
  SetPanelAlpha(PANEL_ALPHA);
  if (popUpBox) popUpBox->transform().SetLocalScale(kFull);
  isOpen = true;
}

zen::Routine PopUp::Opening() {
  SetCanvasActive(true);
  // Runs alongside the zoom, since it is started and not awaited.
  if (panel) StartCoroutine(Actions::FadeTo(panel.get(), PANEL_ALPHA, STEP));
  zen::GameObject* box = popUpBox.get();
  if (box) box->transform().SetLocalScale(kNone);
  co_await Actions::ZoomTo(box, kOver, STEP);
  // Not awaited: isOpen turns true at the peak of the overshoot, about 0.2 s in, and the box
  // settles to full size afterwards.
  StartCoroutine(Actions::ZoomTo(popUpBox.get(), kFull, STEP));
  isOpen = true;
}

void PopUp::OpenRevivePopUp(PopUpCallback onSubmit, PopUpCallback onCancel) {
  if (popUpBox) popUpBox->SetActive(false);
  if (revivePopUp) revivePopUp->SetActive(true);
  isSubmitClicked = std::move(onSubmit);
  isCancelClicked = std::move(onCancel);
  SetCanvasActive(true);
  SetPanelAlpha(PANEL_ALPHA);
  isOpen = true;
}

void PopUp::Close(PopUpCallback isClicked) {
  // The revive box closes within this call, callback included. The question box reports about 0.4
  // s later, from the Closing routine.
  if (revivePopUp && revivePopUp->activeSelf()) {
    revivePopUp->SetActive(false);
    SetCanvasActive(false);
    isOpen = false;
    if (isClicked) isClicked(true);
    return;
  }
  StartCoroutine(Closing(std::move(isClicked)));
}

zen::Routine PopUp::Closing(PopUpCallback isClicked) {
  if (panel) StartCoroutine(Actions::FadeTo(panel.get(), 0, STEP));
  co_await Actions::ZoomTo(popUpBox.get(), kOver, STEP);
  co_await Actions::ZoomTo(popUpBox.get(), kNone, STEP);
  // The callback is the last step, after the canvas is off and isOpen is false, so it can open the
  // popup again without this routine undoing it.
  SetCanvasActive(false);
  isOpen = false;
  if (isClicked) isClicked(true);
}

void PopUp::Submit() {
  PlayButtonSound();
  if (!cancelAnimation) {
    // Close carries the callback here, so it runs after the closing animation.
    Close(isSubmitClicked);
    return;
  }
  // Copied first: the callback may open the popup again and replace the stored one.
  PopUpCallback cb = isSubmitClicked;
  if (cb) cb(true);
  // No callback is passed, as the submit has already been reported.
  Close();
}

void PopUp::Cancel() {
  PlayButtonSound();
  // Ignores cancelAnimation: a cancel is reported after closing, and its callback also receives
  // true.
  Close(isCancelClicked);
}

void PopUp::FadePanel(float alpha) {
  if (!panel) return;
  if (alpha == 1) SetPanelAlpha(0);
  StartCoroutine(Actions::FadeTo(panel.get(), alpha, STEP));
}
