// The settings database file itself: opening it with the right schema and modes, judging whether an
// existing file is usable, and setting a damaged one aside. Used by the store only.
#pragma once

#include <string>

struct sqlite3;

namespace zen::prefs_internal {

/// Why a file could not be used decides what happens to it: a damaged file is moved aside, while a
/// transient or environmental failure (busy, out of space, no permission on the directory) leaves it alone.
/// A file that cannot be written (a read-only file, directory or file system) is none of these: it opens
/// read-only, and `reason` says why.
struct OpenResult {
  enum Kind { kOk, kDamaged, kUnavailable } kind = kOk;
  std::string reason;     ///< for the log line, when not kOk or when read-only
  bool readOnly = false;  ///< kOk on a file that cannot be written: `db` is a copy of it in memory
};

/// Opens `path` (or ":memory:") read-write with the settings table in place, in WAL mode for a file.
/// An existing file is first judged without being changed. An existing file that this process cannot
/// write, or whose directory it cannot write (the WAL lives beside the file), is judged and copied into
/// an in-memory database without anything in the directory being created or changed; the result is then
/// read-only. On kOk `*db` is set; otherwise nothing is left open.
OpenResult OpenSettingsDb(const std::string& path, sqlite3** db);

/// Moves the file and its -wal, -shm and -journal companions to `<path>.damaged-<UTC time>` (with a
/// counter if that name is taken). Returns the new name of the main file, or empty with `error` set.
std::string SetAside(const std::string& path, std::string* error);

/// `text` cut to a log-friendly length with control characters escaped, so a line stays one line.
std::string Printable(const std::string& text);

}  // namespace zen::prefs_internal
