// The open settings database, for records kept in the same file as the settings.
#pragma once

struct sqlite3;

namespace zen::prefs_internal {

/// The connection of the open store (the in-memory fallback included), or nullptr. It changes
/// when the store is opened again: never keep it.
sqlite3* CurrentDb();

}  // namespace zen::prefs_internal
