/*
 * Keeps a bounded history of pulses next to running totals per kind; trimming the history leaves
 * the totals alone.
 */
#include "platform/sdk/haptics.h"

#include "platform/scene/time.h"

namespace zen {

std::string_view ToString(HapticPulse pulse) {
  switch (pulse) {
    case HapticPulse::LightImpact:
      return "LightImpact";
    case HapticPulse::MediumImpact:
      return "MediumImpact";
    case HapticPulse::HeavyImpact:
      return "HeavyImpact";
    case HapticPulse::Failure:
      return "Failure";
    case HapticPulse::Success:
      return "Success";
  }
  return "Unknown";
}

DesktopHaptics::DesktopHaptics() { pulses_.reserve(kCapacity); }

void DesktopHaptics::Play(HapticPulse pulse) {
  // When full, the older half goes at once (1024 records become 512), so the shift is paid once
  // per 512 pulses and the reserved storage never has to grow.
  if (pulses_.size() == kCapacity) pulses_.erase(pulses_.begin(), pulses_.begin() + kCapacity / 2);
  pulses_.push_back({pulse, Time::unscaledTime()});
  ++counts_[int(pulse)];
}

void DesktopHaptics::Clear() {
  pulses_.clear();
  for (auto& c : counts_) c = 0;
}

}  // namespace zen
