// The modal question popup: a title, a body text, one or two buttons with a callback each, opened
// and closed with a short zoom-and-fade. It also holds a second, unanimated box for the revive
// question. Other screens open it through its operations and never touch its objects.
#pragma once

#include <functional>
#include <string>

#include "platform/canvas/canvas.h"
#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

/// A callback of a popup button, called with true.
using PopUpCallback = std::function<void(bool)>;

/// The question popup; its component sits on an object that stays active, above its canvas.
class PopUp : public zen::Behaviour {
 public:
  /// Taken at creation while empty.
  static inline zen::Ref<PopUp> Instance;
  /// Alpha of the dimming panel while open.
  static constexpr float PANEL_ALPHA = 0.7f;
  /// Length of each zoom and fade step, seconds.
  static constexpr float STEP = 0.2f;

  /// The popup's own canvas; inactive while closed.
  zen::Ref<zen::Canvas> canvas;
  /// Dimming panel behind the box.
  zen::Ref<zen::Image> panel;
  /// The question box.
  zen::Ref<zen::GameObject> popUpBox;
  /// The revive box, shown instead of popUpBox by OpenRevivePopUp.
  zen::Ref<zen::GameObject> revivePopUp;
  /// Image inside the revive box.
  zen::Ref<zen::Image> reviveSliceImage;
  /// The buttons, shown only when their label is given.
  zen::Ref<zen::GameObject> submit;
  zen::Ref<zen::GameObject> cancel;
  zen::Ref<zen::Text> submitTextValue;
  zen::Ref<zen::Text> cancelTextValue;
  zen::Ref<zen::Text> titleTextValue;
  zen::Ref<zen::Text> detailsTextValue;
  /// The popup counts as open.
  bool isOpen = false;
  /// The last Open asked for no opening animation; then submit reports before closing.
  bool cancelAnimation = false;
  PopUpCallback isSubmitClicked;
  PopUpCallback isCancelClicked;

  /// Takes Instance while empty and deactivates the canvas, so the popup starts closed.
  void Awake() override;

  /// Shows the question box; an empty label hides its button.
  void Open(const std::string& title, const std::string& details, const std::string& submitTextValue,
            const std::string& cancelTextValue, bool cancelAnimation, PopUpCallback isSubmitClicked,
            PopUpCallback isCancelClicked);
  /// Shows the revive box at once and stores the callbacks.
  void OpenRevivePopUp(PopUpCallback isSubmitClicked, PopUpCallback isCancelClicked);
  /// Closes the popup; calls `isClicked(true)` once closed, if given.
  void Close(PopUpCallback isClicked = nullptr);
  /// Bound to the submit button.
  void Submit();
  /// Bound to the cancel button.
  void Cancel();
  bool IsOpen() const { return isOpen; }
  /// Canvas on, panel at PANEL_ALPHA, box at full size, open.
  void OpenWithoutAnimation();
  /// Fades the panel to `alpha` (from 0 when `alpha` is exactly 1).
  void FadePanel(float alpha);

 private:
  zen::Routine Opening();
  zen::Routine Closing(PopUpCallback isClicked);
  void SetCanvasActive(bool on);
  void SetPanelAlpha(float a);
};
