/*
 * Mixes voices into stereo blocks, driven by commands from a ring with one writer and one reader.
 * Push fills an entry and then publishes head_; Render applies the entries up to the head it saw,
 * publishes tail_ and mixes. voices_ is touched only from Render, and playing_ reports back which
 * generation each slot holds.
 */
#include "platform/audio/internal/mixer.h"

#include <cmath>
#include <cstring>

namespace zen::internal {

namespace {
constexpr float kKnee = 0.8f;
}

bool Mixer::Push(const MixCommand& c) {
  uint64_t head = head_.load(std::memory_order_relaxed);
  // Both counters only grow and are masked on use, so their difference is the fill level. The
  // acquire ensures Render has finished reading an entry before it is overwritten.
  if (head - tail_.load(std::memory_order_acquire) >= kQueueSize) return false;
  ring_[head & (kQueueSize - 1)] = c;
  head_.store(head + 1, std::memory_order_release);
  return true;
}

float Mixer::SoftClip(float x) {
  float a = std::fabs(x);
  if (a <= kKnee) return x;
  // The curve leaves the knee with slope 1, so there is no corner: an input of 1 gives 0.8 + 0.2 *
  // tanh(1), about 0.95.
  float y = kKnee + (1.f - kKnee) * std::tanh((a - kKnee) / (1.f - kKnee));
  return x < 0 ? -y : y;
}

void Mixer::End(int slot) {
  voices_[slot].active = false;
  // The game thread may release the clip once it sees this, so no sample may be read afterwards.
  playing_[slot].store(0, std::memory_order_release);
}

void Mixer::Apply(const MixCommand& c) {
  if (c.slot >= kMaxVoices) return;
  Voice& v = voices_[c.slot];
  switch (c.type) {
    case MixCommand::Start:
      v = Voice{};
      v.data = c.data;
      v.frames = c.frames;
      v.channels = c.channels;
      v.loop = c.loop;
      v.position = c.position;
      v.step = c.step;
      v.generation = c.generation;
      v.gainL = v.targetL = c.gainL;
      v.gainR = v.targetR = c.gainR;
      // Clips start at silence; a start mid-clip fades in so it does not click.
      v.fade = c.position <= 0 ? 1.f : 0.f;
      v.fadeTarget = 1.f;
      v.active = c.frames > 0 && c.data;
      playing_[c.slot].store(v.active ? c.generation : 0, std::memory_order_release);
      break;
    case MixCommand::Stop:
      if (v.active && v.generation == c.generation) {
        // Keeps Render mixing the voice until the fade is done, even one that is paused, and stops
        // a Resume from reviving it.
        v.stopping = true;
        v.fadeTarget = 0;
      }
      break;
    case MixCommand::Params:
      if (v.active && v.generation == c.generation) {
        v.targetL = c.gainL;
        v.targetR = c.gainR;
        v.step = c.step;
      }
      break;
    case MixCommand::Seek:
      if (v.active && v.generation == c.generation && c.position < v.frames) {
        v.position = c.position;
        // Fading in from silence hides the jump. A paused voice stays silent, since its fadeTarget
        // is still 0.
        v.fade = 0;
      }
      break;
    case MixCommand::Pause:
      if (v.active && v.generation == c.generation) v.fadeTarget = 0;
      break;
    case MixCommand::Resume:
      if (v.active && v.generation == c.generation && !v.stopping) v.fadeTarget = 1;
      break;
  }
}

void Mixer::MixVoice(Voice& v, float* out, int frames) {
  // Gain and fade changes ramp over the block, so parameter updates never step audibly.
  const float inv = 1.f / float(frames);
  const float dL = (v.targetL - v.gainL) * inv, dR = (v.targetR - v.gainR) * inv;
  const float dF = (v.fadeTarget - v.fade) * inv;
  float gL = v.gainL, gR = v.gainR, fade = v.fade;
  const float* d = v.data;
  const uint32_t n = v.frames;
  const int ch = v.channels;
  double pos = v.position;
  bool ended = false;
  for (int i = 0; i < frames; ++i) {
    gL += dL;
    gR += dR;
    fade += dF;
    uint32_t i0 = uint32_t(pos);
    float frac = float(pos - double(i0));
    uint32_t i1 = i0 + 1;
    bool hasNext = i1 < n;
    // The last frame of a loop blends into the first; without a loop it blends towards silence.
    if (!hasNext && v.loop) {
      i1 = 0;
      hasNext = true;
    }
    float l, r;
    if (ch == 1) {
      float s0 = d[i0], s1 = hasNext ? d[i1] : 0.f;
      l = r = s0 + (s1 - s0) * frac;
    } else {
      float a0 = d[2 * i0], b0 = d[2 * i0 + 1];
      float a1 = hasNext ? d[2 * i1] : 0.f, b1 = hasNext ? d[2 * i1 + 1] : 0.f;
      l = a0 + (a1 - a0) * frac;
      r = b0 + (b1 - b0) * frac;
    }
    out[2 * i] += l * gL * fade;
    out[2 * i + 1] += r * gR * fade;
    pos += v.step;
    if (pos >= double(n)) {
      if (!v.loop) {
        ended = true;
        break;
      }
      pos = std::fmod(pos, double(n));
    }
  }
  v.position = pos;
  v.gainL = v.targetL;
  v.gainR = v.targetR;
  // Lands exactly on the target, free of the rounding built up in the ramp, so the tests against 0
  // work.
  v.fade = v.fadeTarget;
  if (ended || (v.stopping && v.fade <= 0)) End(int(&v - voices_.data()));
}

void Mixer::Render(float* out, int frames) {
  uint64_t tail = tail_.load(std::memory_order_relaxed);
  // Read once, so commands pushed during this block wait for the next.
  const uint64_t head = head_.load(std::memory_order_acquire);
  while (tail != head) {
    Apply(ring_[tail & (kQueueSize - 1)]);
    ++tail;
  }
  tail_.store(tail, std::memory_order_release);

  std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
  // Commands are already applied at this point; the ramps below divide by frames.
  if (frames <= 0) return;
  const float target = masterTarget_.load(std::memory_order_relaxed);
  // Testing both values lets the master ramp down over one last block before mixing stops.
  if (master_ <= 0 && target <= 0) return;  // paused or silent: voices hold their place
  for (Voice& v : voices_) {
    if (!v.active) continue;
    if (v.fade <= 0 && v.fadeTarget <= 0 && !v.stopping) continue;  // paused voice
    MixVoice(v, out, frames);
  }
  const float dm = (target - master_) / float(frames);
  float m = master_;
  for (int i = 0; i < frames; ++i) {
    m += dm;
    out[2 * i] = SoftClip(out[2 * i] * m);
    out[2 * i + 1] = SoftClip(out[2 * i + 1] * m);
  }
  master_ = target;
}

}  // namespace zen::internal
