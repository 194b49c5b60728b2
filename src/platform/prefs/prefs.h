// The persistent settings store: typed key-value pairs in one SQLite file in the user's data directory.
// Every write is in the file when it returns; a damaged file is set aside and the game starts fresh; a
// file that cannot be written is read and left exactly as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zen {

/// The type a value was stored with. Reading a key as another type answers the caller's default.
/// The numbers are what the file stores; never renumber them.
enum class PrefType : int { Int = 1, Float = 2, String = 3 };

/// "int", "float" or "string".
const char* PrefTypeName(PrefType type);

/// One stored setting, with its value rendered as text (floats in their shortest round-trip form).
struct PrefEntry {
  std::string key;
  PrefType type = PrefType::String;
  std::string value;
};

/// Process-wide settings store. Main thread only. Until Open or OpenInMemory is called, an empty
/// in-memory store is created on first use, so early calls work but nothing they write is kept.
class Prefs {
 public:
  /// Opens (creating as needed) `dir/settings.db`, making the directory if it is missing. A damaged file
  /// is renamed to `settings.db.damaged-<UTC time>` with one log line and a fresh file is used. A sound
  /// file that cannot be written (it, its directory or its file system is read-only) is read into memory
  /// and never changed: see IsReadOnly. Returns false when no file could be used (it cannot be read, is
  /// locked, the directory cannot be made); the store is then in memory and OpenFailure says why.
  static bool Open(const std::string& dir);

  /// Switches to a fresh, empty in-memory store (tests, tools).
  static void OpenInMemory();

  /// Closes the current store. Later calls fall back to a fresh in-memory store until the next Open.
  static void Close();

  /// True from Open (even one that fell back to memory) or OpenInMemory until Close; the implicit early
  /// store does not count. Path() tells a file store from a memory one.
  static bool IsOpen();

  /// Path of the open settings file, or empty when the store is in memory.
  static std::string Path();

  /// True when the open settings file cannot be written. Reads answer what the file holds; every write
  /// reaches only this session's copy and answers false, and the first one logs why.
  static bool IsReadOnly();

  /// Why the last Open could use no file (the problem its log line names), or empty.
  static const std::string& OpenFailure();

  /// The int stored under `key`, or `def` when the key is missing or holds another type.
  static int GetInt(const std::string& key, int def = 0);
  /// The float stored under `key`, or `def` when the key is missing or holds another type.
  static float GetFloat(const std::string& key, float def = 0.f);
  /// The string stored under `key`, or `def` when the key is missing or holds another type.
  static std::string GetString(const std::string& key, const std::string& def = "");

  /// Stores `value` under `key`, replacing any value of any type. Returns false (after one log line)
  /// when the write failed; otherwise the value is committed and survives the game being killed.
  static bool SetInt(const std::string& key, int value);
  /// As SetInt. NaN cannot be stored and is refused.
  static bool SetFloat(const std::string& key, float value);
  /// As SetInt. Keys and values are stored byte for byte, embedded NULs included.
  static bool SetString(const std::string& key, const std::string& value);

  /// True when `key` holds a value of any type.
  static bool HasKey(const std::string& key);
  /// Removes `key`; a missing key is not an error. Returns false when the write failed.
  static bool DeleteKey(const std::string& key);
  /// Removes every key. Returns false when the write failed.
  static bool DeleteAll();

  /// Writes that reached the store since the process started; the browser build copies the store to
  /// lasting storage when it changes.
  static uint64_t writeCount();

  /// Every stored entry, sorted by key (byte order).
  static std::vector<PrefEntry> All();
};

}  // namespace zen
