/*
 * Links a spawned unit's marker to the PlayerView in its hierarchy.
 */
#include "levels/opponent_player_view.h"

#include "battle/player_view.h"
#include "platform/scene/game_object.h"

void OpponentPlayerView::OnEnable() { playerView = gameObject().GetComponentInChildren<PlayerView>(true); }
