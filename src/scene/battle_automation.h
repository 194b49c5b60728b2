// Automation of the battle: the "until" step (wait for a phase), the "kill" step (units die through
// their test switch), the "spawn" step (own units without drawing) and the "battle" part of the state.
#pragma once

#include <nlohmann/json_fwd.hpp>

/// Registers the steps and the state (idempotent).
void RegisterBattleAutomation();
/// The "battle" state: the decision, the living units per side and the camera.
void DescribeBattleState(nlohmann::json& state);
