// The character shop page template and the gift and offer panels of the game scene, their
// buttons' bindings, and the automation state of the shop and the panels.
#pragma once

#include "platform/scene/transform.h"

class UI;
class UIButton;

/// Resource path of the shop page template.
inline constexpr const char* PURCHASE_PAGE_PATH = "UI/Pages/Purchase";

/// Registers the shop page template (once per run) as the page manager's `purchasePrefab`, and
/// builds the gift panels (inactive) on their own canvas under the page manager.
void BuildShopScreens(UI& ui);

/// Fills the menu's shop panel: the way to the character shop, the character gift and the video
/// offer, and its close button, bound to the menu's button operations `ops`.
void BuildMenuShopPanel(zen::Transform* shopPanel, UIButton* ops);

/// Open one of the panels (the menu's buttons call these after their button sound).
void OpenFreeGiftPanel();
void OpenCharacterGiftPanel();
void OpenVideoOfferPanel();
