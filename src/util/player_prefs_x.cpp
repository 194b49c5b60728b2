/*
 * Maps booleans to integers: a present key holding any value but 1, such as 2, reads as false
 * whatever the default.
 */
#include "util/player_prefs_x.h"

#include "platform/prefs/prefs.h"

void PlayerPrefsX::SetBool(const std::string& name, bool booleanValue) {
  zen::Prefs::SetInt(name, booleanValue ? 1 : 0);
}

bool PlayerPrefsX::GetBool(const std::string& name) { return zen::Prefs::GetInt(name, 0) == 1; }

bool PlayerPrefsX::GetBool(const std::string& name, bool defaultValue) {
  if (!zen::Prefs::HasKey(name)) return defaultValue;
  return zen::Prefs::GetInt(name, 0) == 1;
}
