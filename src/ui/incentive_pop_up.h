// The modal notice popup with one button (reward notices, the no-video warning) and its second
// box, the coin offer, which shows a watch-a-video-for-coins button when a rewarded video is ready.
#pragma once

#include <functional>
#include <string>

#include "platform/canvas/canvas.h"
#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "ui/pop_up.h"

/// The notice popup; its component sits on an object that stays active, above its canvas.
class IncentivePopUp : public zen::Behaviour {
 public:
  /// Taken at creation while empty.
  static inline zen::Ref<IncentivePopUp> Instance;
  /// Whether a rewarded video can be shown now (installed by the ad service); empty: none can.
  static inline std::function<bool()> isVideoAvailable;

  /// The popup's canvas; inactive while closed. Its render camera follows the main camera.
  zen::Ref<zen::Canvas> canvas;
  /// Dimming panel, alpha 0.7 when open.
  zen::Ref<zen::Image> panel;
  /// The notice box.
  zen::Ref<zen::GameObject> popUpBox;
  /// The coin-offer box.
  zen::Ref<zen::GameObject> coinPopUpBox;
  /// Label of the notice box's button.
  zen::Ref<zen::Text> buttonTextValue;
  /// Area that can show a character instead of the body text.
  zen::Ref<zen::GameObject> characterHolder;
  /// Watch-a-video-for-coins button inside the coin-offer box.
  zen::Ref<zen::GameObject> watchAd;
  zen::Ref<zen::Text> detailsText;
  zen::Ref<zen::Text> titleText;
  /// A character shown in the popup; destroyed when the popup closes.
  zen::Ref<zen::GameObject> showedCharacter;
  /// Picture slot of the character area.
  zen::Ref<zen::Image> characterImage;
  /// The popup counts as open.
  bool isOpen = false;
  /// When true, the button reports before the closing animation instead of after it.
  bool cancelAnimation = false;
  /// The callback of the notice box's button.
  PopUpCallback isSubmitClicked;

  /// Takes Instance while empty, deactivates the canvas and sets its render camera.
  void Awake() override;
  /// The C key opens the coin-offer box.
  void Update() override;

  /// Shows the notice box; an empty button label keeps the previous one.
  /// `isToActiveCharacterHolder` is accepted and has no effect.
  void Open(const std::string& title, const std::string& details, const std::string& buttonTextValue,
            bool isToActiveCharacterHolder, PopUpCallback isButtonClicked);
  /// Shows the coin-offer box.
  void OpenCoinPopUp();
  /// Bound to the notice box's button.
  void ButtonAction();
  /// Close buttons of the two boxes: closes the named box, then calls the stored callback.
  void Cancel(bool isCoinPopUp);
  /// Closes the notice box, then calls `isClicked(true)` if given.
  void Close(PopUpCallback isClicked = nullptr);
  /// The closing routine: shrinks the named box, closes, calls back, drops the shown character.
  zen::Routine StartToClose(PopUpCallback isClicked, bool isCoinPopUp);
  bool IsOpen() const { return isOpen; }
  void OpenWithoutAnimation();
  void FadePanel(float alpha);
  /// Shows the character area and hides the body text.
  void ActiveCharacterHolder();

  /// Bindings for the close buttons of the boxes.
  void CancelNotice() { Cancel(false); }
  void CancelCoinOffer() { Cancel(true); }

 private:
  zen::Routine Opening(bool isCoinPopUp);
  void SetRenderCamera();
  void SetPanelAlpha(float a);
};
