// `zentrilo levels ...`: the level bot on the command line.
//   levels solve [N...] [--seed S] [--jobs J] [--samples K] [--search B] [--dry-run] [--verbose]
//       finds a winning drawing per level and stores it as Prefabs/Levels/N.solution.json
//   levels check [N...] [--jobs J] [--skip N]... [--solutions-only | --bad-only]
//       replays every stored solution (each must win) and the plainly bad drawing (it must lose on
//       every level from BAD_FROM on)
//   levels report [--out FILE]
//       draws the difficulty curve of the stored solutions as a PNG
//   levels troops [N...] [--seed S] [--jobs J] [--samples K] [--types NAME,...]
//       each troop type a player has on the level leading the same sampled drawings: its win share,
//       to show whether the type the level brings wins it best (all levels that bring one by default)
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

/// From this level on one soldier of the first troop type must lose.
inline constexpr int BAD_FROM = 5;

/// Runs the command; answers the process exit code (0 only when everything asked for succeeded).
int RunLevelsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
