// A look at the store's own connection, for tests of how the store is configured.
#pragma once

#include <string>

namespace zen::prefs_internal {

/// The value of `PRAGMA <name>` on the connection the store is using ("" when none is open or `name` is
/// not a plain identifier).
std::string StorePragma(const std::string& name);

}  // namespace zen::prefs_internal
