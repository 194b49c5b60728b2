// The `zentrilo prefs` subcommand: list, read, write and clear the settings store from a shell.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zen {

/// Runs `zentrilo prefs <args...>` against the already opened store and returns the exit code:
/// 0 done, 1 the key is missing, the store refused the write, is read-only (for a change) or could not be
/// opened at all, 2 a usage error (message on `err`).
/// Commands: list, get KEY, set KEY VALUE [--type int|float|string], delete KEY, reset --yes, help.
/// Without --type, set stores an int if VALUE is a whole 32-bit integer, else a float if it is a finite
/// number, else a string. In `list` lines (key TAB type TAB value) backslash, tab, CR and LF are escaped.
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zen
