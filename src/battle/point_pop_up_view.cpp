/*
 * Binds the message "Disable" to a method that deactivates the pop-up's own object.
 */
#include "battle/point_pop_up_view.h"

#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"

void PointPopUpView::RegisterMessages(zen::MessageTable& t) { t.Add("Disable", &PointPopUpView::Disable); }

void PointPopUpView::Disable() { gameObject().SetActive(false); }
