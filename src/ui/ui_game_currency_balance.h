// The coin counter of the in-game display: shows the wallet's balance, follows every announced
// change and shakes when a purchase lacks coins.
#pragma once

#include "platform/anim/animator.h"
#include "platform/canvas/text.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

/// The display's coin counter.
class UIGameCurrencyBalance : public zen::Behaviour {
 public:
  zen::Ref<zen::Text> currencyText;
  /// Trigger "notEnoughCurrency" plays the shake.
  zen::Ref<zen::Animator> animator;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  /// The label shows the "VIRTUAL_CURRENCY" balance.
  void UpdateCurrency();
  void ManualUpdateCurrency() { UpdateCurrency(); }
  /// Trigger "notEnoughCurrency".
  void ShakeCurrency();
};
