// Haptics: the short vibration pulses of the game, and the desktop implementation, which has no
// motor and only records each pulse (for tests and the automation state).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zen {

/// The five pulses the game asks for, with the platform package's default strengths.
enum class HapticPulse { LightImpact, MediumImpact, HeavyImpact, Failure, Success };

/// "LightImpact", "MediumImpact", "HeavyImpact", "Failure", "Success".
std::string_view ToString(HapticPulse pulse);

class Haptics {
 public:
  virtual ~Haptics() = default;
  /// One pulse; no fallback to plain vibration.
  virtual void Play(HapticPulse pulse) = 0;
};

class DesktopHaptics : public Haptics {
 public:
  struct Record {
    HapticPulse pulse;
    float time;  // unscaled game seconds
  };
  DesktopHaptics();
  void Play(HapticPulse pulse) override;
  /// The most recent pulses, oldest first (at most kCapacity).
  const std::vector<Record>& pulses() const { return pulses_; }
  /// Every pulse of this kind since the start (or Clear).
  int64_t count(HapticPulse pulse) const { return counts_[int(pulse)]; }
  void Clear();

  static constexpr size_t kCapacity = 1024;

 private:
  std::vector<Record> pulses_;
  int64_t counts_[5] = {};
};

}  // namespace zen
