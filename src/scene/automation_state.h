// The game's part of the automation state: phase flags, the current page, the popups with their
// texts, the buttons a player can press now and the sound switch.
#pragma once

#include <nlohmann/json.hpp>

/// Writes the game's state into `state` under "flags", "page", "popups", "buttons" and "sound".
void DescribeGameState(nlohmann::json& state);

/// Registers DescribeGameState as the automation state owner "game" (idempotent).
void RegisterGameAutomationState();
