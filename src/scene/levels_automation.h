// Automation of deployment: the "draw" step (ground points turned into a pointer stroke through
// the main camera), the "select" step (a troop button pressed through the UI) and the "levels"
// part of the state.
#pragma once

#include <nlohmann/json_fwd.hpp>

/// Registers the steps and the state (once per run).
void RegisterLevelsAutomation();
/// The "levels" state: level, ink, buttons and unit counts.
void DescribeLevelsState(nlohmann::json& state);
