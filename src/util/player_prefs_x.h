// Booleans in the settings store, kept as the integers 1 and 0.
#pragma once

#include <string>

/// Boolean access to the settings store.
class PlayerPrefsX {
 public:
  /// Stores 1 for true, 0 for false.
  static void SetBool(const std::string& name, bool booleanValue);
  /// Whether the integer under `name` is 1; an absent key reads as false.
  static bool GetBool(const std::string& name);
  /// `defaultValue` when the key is absent, else whether the integer is 1.
  static bool GetBool(const std::string& name, bool defaultValue);
};
