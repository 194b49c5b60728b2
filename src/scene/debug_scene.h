// The debug scene a developer opens with `zentrilo --debug-scene KIND`: one prepared opponent of the
// chosen kind on a small field, pushed over by PlayerDebug on the space key or the automation step
// {"debug_push": {}} (or {"debug_push": {"force": N}}). It takes no part in the game's levels.
#pragma once

#include <string>
#include <string_view>

namespace zen {
class World;
}

/// DebugLevel's kinds in its order of priority ("Shiledman" .. "Slenderman"); the troop a kind shows.
int DebugKindIndex(std::string_view kind);
/// Every kind the scene accepts, for the usage line.
std::string DebugKindNames();
/// Builds the scene with the opponent of `kind` (a name DebugKindIndex knows).
void BuildDebugScene(zen::World& world, const std::string& kind);
