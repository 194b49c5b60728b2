// The real-time half of audio: a fixed set of voices mixed into interleaved stereo float.
// The game thread sends commands through a single-producer/single-consumer ring; Render runs on the
// audio thread (or on the caller when no device is open) and neither locks nor allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace zen::internal {

struct MixCommand {
  enum Type : uint8_t { Start, Stop, Params, Seek, Pause, Resume };
  Type type = Start;
  uint16_t slot = 0;
  uint8_t channels = 1;
  bool loop = false;
  uint32_t generation = 0;
  const float* data = nullptr;  // Start: interleaved clip samples, kept alive by the game thread
  uint32_t frames = 0;
  double position = 0;  // Start, Seek: source frame
  double step = 1;      // source frames per output frame (the pitch)
  float gainL = 0, gainR = 0;
};

class Mixer {
 public:
  static constexpr int kMaxVoices = 64;
  static constexpr int kQueueSize = 4096;  // power of two

  /// Game thread. False when the ring is full (the command is dropped).
  bool Push(const MixCommand& c);
  /// Commands pushed so far and consumed so far by Render.
  uint64_t pushedCount() const { return head_.load(std::memory_order_relaxed); }
  uint64_t consumedCount() const { return tail_.load(std::memory_order_acquire); }
  /// Generation of the voice the audio side is playing in `slot`, 0 when idle.
  uint32_t playingGeneration(int slot) const { return playing_[slot].load(std::memory_order_acquire); }

  void SetMaster(float volume, bool paused) {
    masterTarget_.store(paused ? 0.f : volume, std::memory_order_relaxed);
  }

  /// Audio thread: applies queued commands, then mixes `frames` stereo frames into `out`.
  void Render(float* out, int frames);

  /// The output curve: linear up to a knee, then bends smoothly towards +-1.
  static float SoftClip(float x);

 private:
  struct Voice {
    const float* data = nullptr;
    double position = 0, step = 1;
    uint32_t frames = 0, generation = 0;
    float gainL = 0, gainR = 0, targetL = 0, targetR = 0;
    float fade = 0, fadeTarget = 1;  // pause and stop fade out instead of cutting
    uint8_t channels = 1;
    bool loop = false, active = false, stopping = false;
  };
  void Apply(const MixCommand& c);
  void MixVoice(Voice& v, float* out, int frames);
  void End(int slot);

  std::array<MixCommand, kQueueSize> ring_{};
  alignas(64) std::atomic<uint64_t> head_{0};
  alignas(64) std::atomic<uint64_t> tail_{0};
  std::array<Voice, kMaxVoices> voices_{};
  std::array<std::atomic<uint32_t>, kMaxVoices> playing_{};
  std::atomic<float> masterTarget_{1.f};
  float master_ = 1.f;
};

}  // namespace zen::internal
