/*
 * Synthesises short mono sound effects from sine tones, frequency modulation and filtered noise.
 * Each builder fills a zeroed buffer sample by sample, shapes its layers with decay envelopes, and
 * hands the sum to a finishing step that sets the level, so only the relative gains inside a
 * builder matter. Oscillators and filters carry state from one sample to the next, so they must be
 * run once per sample, in time order, and not shared between layers. Noise seeds are fixed
 * constants and every random value is drawn in a fixed order, so adding or moving a draw changes
 * what follows it. The public accessors build a clip on first request and keep it.
 */
#include "platform/audio/synth_clips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zen {

namespace {

constexpr float kRate = float(AudioClip::FREQUENCY);
constexpr float kTwoPi = 6.28318531f;

// A small deterministic noise source, so every run builds the same sounds.
struct Noise {
  // Must be seeded with a non-zero value: the shifts and xors below turn zero into zero again,
  // which would give a constant -1.
  uint32_t state;
  float operator()() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Dividing by 2^31 maps the 32-bit state to 0..2, and the subtraction centres it on -1..1.
    return float(state) / 2147483648.f - 1.f;
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * 0.5f * ((*this)() + 1.f); }
};

// Attack then exponential decay: smooth at the start, so no note clicks in.
float Env(float t, float attack, float decay) {
  // Time before the note's start is silent, so callers may pass a slightly negative t.
  if (t < 0) return 0;
  // The raised cosine goes from 0 at t = 0 to 1 at t = attack with no slope at either end. The
  // decay already runs during the attack, so the peak lies a little under 1. `decay` is a time
  // constant: after that many seconds the level is down to about 0.37.
  float a = t < attack ? 0.5f - 0.5f * std::cos(3.14159265f * t / attack) : 1.f;
  return a * std::exp(-t / decay);
}

// Equal temperament around note 69 = 440 Hz: 12 steps double the frequency, so 81 gives 880 Hz.
float Midi(float note) { return 440.f * std::pow(2.f, (note - 69.f) / 12.f); }

// Two-pole resonant band-pass (state-variable filter), for shaping noise.
struct BandPass {
  float low = 0, band = 0;
  float Run(float x, float freq, float q) {
    // The frequency is capped at a fifth of the sample rate (9600 Hz at 48 kHz), because this
    // filter form becomes unstable when the coefficient grows too large.
    float f = 2.f * std::sin(3.14159265f * std::min(freq, kRate * 0.2f) / kRate);
    // The order matters: `high` uses the `low` just updated, and `band` then uses that `high`. A
    // larger q means less damping, so a narrower band that rings longer.
    low += f * band;
    float high = x - low - band / q;
    band += f * high;
    return band;
  }
};

// A tone with a few harmonics at 1/k^falloff, phase-continuous under pitch change; harmonics
// above 18 kHz are left out so nothing aliases.
struct Tone {
  float phase = 0;
  float Run(float freq, int harmonics, float falloff) {
    phase += freq / kRate;
    // Wrapping to 0..1 keeps precision over long notes. It is inaudible because harmonics are
    // whole multiples of the phase, so each sine jumps by complete turns.
    phase -= std::floor(phase);
    float s = 0;
    for (int k = 1; k <= harmonics && freq * float(k) < 18000.f; ++k)
      s += std::sin(kTwoPi * phase * float(k)) / std::pow(float(k), falloff);
    return s;
  }
};

std::vector<float> Buffer(float seconds) { return std::vector<float>(size_t(seconds * kRate), 0.f); }

// Removes DC, scales to `peak`, and fades both ends to exact silence.
AudioClipPtr Finish(const char* name, std::vector<float> s, float peak) {
  float prevIn = 0, prevOut = 0;
  // At 48 kHz r is about 0.9974. The closer it is to 1, the lower the cutoff.
  const float r = 1.f - kTwoPi * 20.f / kRate;  // 20 Hz high-pass
  for (float& x : s) {
    float y = x - prevIn + r * prevOut;
    prevIn = x;
    prevOut = y;
    x = y;
  }
  // The level is measured after the high-pass, since removing DC moves the peak. An all-zero
  // buffer skips the scaling, which would divide by zero.
  float m = 0;
  for (float x : s) m = std::max(m, std::fabs(x));
  if (m > 0)
    for (float& x : s) x *= peak / m;
  // About 96 samples in and 720 out at 48 kHz. The fade-out takes at most a quarter of the clip,
  // so a very short sound keeps its body. Fading comes after scaling, so a peak inside a fade ends
  // up below `peak`.
  const size_t in = size_t(0.002f * kRate), out = std::min(s.size() / 4, size_t(0.015f * kRate));
  for (size_t i = 0; i < in && i < s.size(); ++i)
    s[i] *= 0.5f - 0.5f * std::cos(3.14159265f * float(i) / float(in));
  for (size_t i = 0; i < out; ++i)
    s[s.size() - 1 - i] *= 0.5f - 0.5f * std::cos(3.14159265f * float(i) / float(out));
  return AudioClip::Create(name, 1, std::move(s));
}

AudioClipPtr MakeButtonClick() {
  auto s = Buffer(0.09f);
  Tone tick, body;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    // The tick sweeps from 1800 Hz down towards 900 Hz with a 10 ms time constant; Tone
    // accumulates phase, so the sweep has no jumps.
    float f = 900.f + 900.f * std::exp(-t / 0.01f);
    s[i] = 0.7f * tick.Run(f, 1, 1) * Env(t, 0.0008f, 0.012f) +
           0.5f * body.Run(620.f, 3, 2) * Env(t, 0.001f, 0.022f);
  }
  return Finish("ButtonClick", std::move(s), 0.35f);
}

AudioClipPtr MakePoint() {
  auto s = Buffer(0.4f);
  const float notes[] = {88, 93};  // E6, A6
  for (int n = 0; n < 2; ++n) {
    // Fresh oscillators per note, first run at the note's own start, so both notes begin at the
    // same phase while their tails overlap in the buffer.
    Tone a, b, c;
    float f = Midi(notes[n]), start = 0.07f * float(n);
    for (size_t i = 0; i < s.size(); ++i) {
      float t = float(i) / kRate - start;
      if (t < 0) continue;
      float e = Env(t, 0.002f, 0.11f);
      // The octave's extra decay multiplies the shared one: 1/0.11 + 1/0.04 is about 34 per
      // second, a time constant near 29 ms. The note starts bright and turns purer.
      s[i] +=
          e * (a.Run(f, 1, 1) + 0.3f * b.Run(2 * f, 1, 1) * std::exp(-t / 0.04f) + 0.1f * c.Run(3 * f, 1, 1));
    }
  }
  return Finish("Point", std::move(s), 0.45f);
}

AudioClipPtr MakeCoin() {
  auto s = Buffer(0.5f);
  // One oscillator serves both notes, so the phase runs on through the pitch change at 70 ms.
  Tone tone;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    float f = t < 0.07f ? Midi(83) : Midi(88);  // B5 then E6, the classic coin chirp
    // The first note barely decays, reaching about 0.93 by 70 ms, so the second can start at 1
    // without an attack of its own.
    float e = t < 0.07f ? Env(t, 0.002f, 1.f) : std::exp(-(t - 0.07f) / 0.13f);
    // Odd harmonics make it square-ish but soft.
    float base = tone.Run(f, 1, 1);
    // The overtones reuse the phase that Run has just advanced, which locks them to the
    // fundamental; Run must therefore come first.
    s[i] =
        e * (base + 0.25f * std::sin(kTwoPi * tone.phase * 3.f) + 0.1f * std::sin(kTwoPi * tone.phase * 5.f));
  }
  return Finish("Coin", std::move(s), 0.4f);
}

AudioClipPtr MakeWinFanfare() {
  auto s = Buffer(1.9f);
  struct Note {
    float midi, start, decay;
  };
  // Three rising notes 0.13 s apart, then a four-note chord at 0.39 s whose top note, 84, carries
  // the melody.
  const Note notes[] = {{72, 0.f, 0.15f},  {76, 0.13f, 0.15f}, {79, 0.26f, 0.15f}, {84, 0.39f, 0.6f},
                        {72, 0.39f, 0.7f}, {76, 0.39f, 0.7f},  {79, 0.39f, 0.7f}};
  for (const Note& n : notes) {
    Tone tone;
    float f = Midi(n.midi);
    bool top = n.midi == 84;
    for (size_t i = 0; i < s.size(); ++i) {
      float t = float(i) / kRate - n.start;
      if (t < 0) continue;
      // Only the top note has vibrato: 0.6% deep at 5.5 Hz, fading in over 0.3 s so the pitch
      // starts steady.
      float vib = top ? 1.f + 0.006f * std::sin(kTwoPi * 5.5f * t) * std::min(1.f, t / 0.3f) : 1.f;
      float e = Env(t, 0.012f, n.decay) * (top ? 1.f : 0.45f);
      s[i] += e * tone.Run(f * vib, 6, 1.6f);  // brass-like: bright but rolled off
    }
  }
  return Finish("WinFanfare", std::move(s), 0.55f);
}

AudioClipPtr MakeLoss() {
  auto s = Buffer(1.6f);
  const float notes[] = {67, 66, 65};  // G4, F#4, F4, then a falling E4
  Tone tone;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    // Picks the note by 0.28 s slots: t = 0.6 gives k = 2 and lt = 0.04. The cap at 3 lets the
    // last note run on to the end, and `notes` is read only for k below 3.
    int k = std::min(3, int(t / 0.28f));
    float lt = t - 0.28f * float(k);
    float f, e;
    if (k < 3) {
      f = Midi(notes[k]);
      e = Env(lt, 0.02f, 0.25f);
    } else {
      // Slides down 6%, roughly a semitone, over 0.7 s and then holds, with a 1.2% vibrato at 6 Hz
      // on top.
      f = Midi(64) * (1.f - 0.06f * std::min(1.f, lt / 0.7f)) * (1.f + 0.012f * std::sin(kTwoPi * 6.f * lt));
      e = Env(lt, 0.02f, 0.35f);
    }
    s[i] = e * tone.Run(f, 5, 2.f);  // mellow: odd and even harmonics falling fast
  }
  return Finish("Loss", std::move(s), 0.45f);
}

AudioClipPtr MakeCelebration() {
  auto s = Buffer(1.3f);
  const float notes[] = {84, 88, 91, 96, 100};  // C6 E6 G6 C7 E7
  for (int n = 0; n < 5; ++n) {
    float f = Midi(notes[n]), start = 0.055f * float(n);
    float ph = 0, mod = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      float t = float(i) / kRate - start;
      if (t < 0) continue;
      // A soft bell: frequency modulation whose depth decays faster than the tone.
      mod += 3.5f * f / kRate;
      ph += f / kRate;
      float fm = 1.2f * std::exp(-t / 0.08f) * std::sin(kTwoPi * mod);
      s[i] += Env(t, 0.002f, 0.35f) * std::sin(kTwoPi * ph + fm) * (n == 4 ? 1.f : 0.8f);
    }
  }
  Noise rnd{0x5eed1u};
  for (int k = 0; k < 24; ++k) {  // sparkles over the tail
    // These declarators are evaluated left to right, so each sparkle takes three successive draws
    // in this order.
    float start = rnd.Range(0.15f, 0.95f), f = rnd.Range(3000.f, 6500.f), amp = rnd.Range(0.08f, 0.2f);
    // Truncation may land just before `start`; Env returns 0 for that sample.
    for (size_t i = size_t(start * kRate); i < s.size(); ++i) {
      float t = float(i) / kRate - start;
      // Five time constants in, the level is under 1%, so the rest is not worth computing.
      if (t > 0.2f) break;
      s[i] += amp * Env(t, 0.002f, 0.04f) * std::sin(kTwoPi * f * t);
    }
  }
  return Finish("Celebration", std::move(s), 0.5f);
}

AudioClipPtr MakeMeleeHit() {
  auto s = Buffer(0.28f);
  Noise rnd{0xbeefu};
  float ph = 0, lp = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    // Falls from 150 Hz towards 55 Hz. The phase is accumulated on the next line because computing
    // sin(f * t) with a changing f would give the wrong pitch.
    float f = 55.f + 95.f * std::exp(-t / 0.03f);  // a thump that drops in pitch
    ph += f / kRate;
    lp += 0.25f * (rnd() - lp);  // noise low-passed to a dull smack
    s[i] = std::sin(kTwoPi * ph) * Env(t, 0.002f, 0.07f) + 0.8f * lp * Env(t, 0.001f, 0.02f);
  }
  return Finish("MeleeHit", std::move(s), 0.65f);
}

AudioClipPtr MakeArrowHit() {
  auto s = Buffer(0.22f);
  Noise rnd{0xa770u};
  BandPass bp;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    float wood = 0.7f * std::sin(kTwoPi * 420.f * t) * Env(t, 0.001f, 0.04f) +
                 0.35f * std::sin(kTwoPi * 1130.f * t) * Env(t, 0.001f, 0.022f);
    s[i] = wood + 1.2f * bp.Run(rnd(), 900.f, 1.5f) * Env(t, 0.0008f, 0.012f);
  }
  return Finish("ArrowHit", std::move(s), 0.55f);
}

AudioClipPtr MakeBowShot() {
  auto s = Buffer(0.45f);
  Noise rnd{0xb0b0u};
  // The string: a plucked delay line (Karplus-Strong) gives a natural twang; the pluck is
  // low-passed noise so the attack is a thud, not a hiss.
  std::vector<float> line(size_t(kRate / 196.f));
  float lp = 0;
  // The first pass fills the line with smoothed noise and the second smooths it again. `lp`
  // carries over, so the line's start also blends with its end, where the loop joins.
  for (int pass = 0; pass < 2; ++pass)
    for (float& x : line) {
      lp += 0.3f * ((pass ? x : rnd()) - lp);
      x = lp;
    }
  size_t p = 0;
  BandPass whoosh;
  float tone = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    size_t q = (p + 1) % line.size();
    // Averaging neighbours dulls high frequencies a little on each trip round the line, and 0.995
    // adds an overall loss, so the twang darkens as it fades.
    float v = 0.5f * (line[p] + line[q]) * 0.995f;
    // Reads line[p] before it is overwritten below.
    tone += 0.5f * (line[p] - tone);
    line[p] = v;
    p = q;
    // The air noise rises from 500 to 1800 Hz in 0.15 s, then stays there.
    float centre = 500.f + 1300.f * std::min(1.f, t / 0.15f);
    s[i] = 1.4f * tone * std::exp(-t / 0.09f) + 0.5f * whoosh.Run(rnd(), centre, 1.2f) * Env(t, 0.03f, 0.07f);
  }
  return Finish("BowShot", std::move(s), 0.5f);
}

AudioClipPtr MakeGlassBreak() {
  auto s = Buffer(0.95f);
  Noise rnd{0x61a55u};
  BandPass crack;
  for (size_t i = 0; i < s.size(); ++i) {  // the crack: bright noise, very short
    float t = float(i) / kRate;
    s[i] = 0.9f * crack.Run(rnd(), 3500.f, 1.2f) * Env(t, 0.0008f, 0.018f);
  }
  for (int k = 0; k < 48; ++k) {  // shards ringing as they fall
    // The first 12 shards fall within 40 ms, together with the crack; the other 36 scatter up to
    // 0.55 s and are quieter.
    float start = k < 12 ? rnd.Range(0.f, 0.04f) : rnd.Range(0.03f, 0.55f);
    float f = rnd.Range(1800.f, 5200.f), decay = rnd.Range(0.02f, 0.12f);
    float amp = rnd.Range(0.1f, 0.35f) * (k < 12 ? 1.f : 0.6f);
    for (size_t i = size_t(start * kRate); i < s.size(); ++i) {
      float t = float(i) / kRate - start;
      // A shard stops after eight time constants. One that starts late with a long decay meets the
      // buffer's end first, and Finish fades it out.
      if (t > decay * 8) break;
      s[i] += amp * Env(t, 0.0006f, decay) * std::sin(kTwoPi * f * t);
    }
  }
  return Finish("GlassBreak", std::move(s), 0.5f);
}

AudioClipPtr MakeExplosion() {
  auto s = Buffer(1.4f);
  Noise rnd{0xb0a5u};
  BandPass boom, crack;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    // A low rumble falling in pitch under a short bright crack.
    float low = boom.Run(rnd(), 180.f - 110.f * std::min(t, 1.f), 0.9f) * Env(t, 0.004f, 0.35f);
    float high = crack.Run(rnd(), 2200.f, 0.8f) * Env(t, 0.001f, 0.05f);
    s[i] = 1.6f * low + 0.6f * high;
  }
  return Finish("Explosion", std::move(s), 0.9f);
}

}  // namespace

// The function-local static is initialised once, even with concurrent first calls, and the
// reference stays valid until program exit. The first call pays for the synthesis; the accessors
// below work the same way.
const AudioClipPtr& SynthClips::Explosion() {
  static AudioClipPtr c = MakeExplosion();
  return c;
}
const AudioClipPtr& SynthClips::ButtonClick() {
  static AudioClipPtr c = MakeButtonClick();
  return c;
}
const AudioClipPtr& SynthClips::WinFanfare() {
  static AudioClipPtr c = MakeWinFanfare();
  return c;
}
const AudioClipPtr& SynthClips::Loss() {
  static AudioClipPtr c = MakeLoss();
  return c;
}
const AudioClipPtr& SynthClips::Celebration() {
  static AudioClipPtr c = MakeCelebration();
  return c;
}
const AudioClipPtr& SynthClips::Point() {
  static AudioClipPtr c = MakePoint();
  return c;
}
const AudioClipPtr& SynthClips::Coin() {
  static AudioClipPtr c = MakeCoin();
  return c;
}
const AudioClipPtr& SynthClips::MeleeHit() {
  static AudioClipPtr c = MakeMeleeHit();
  return c;
}
const AudioClipPtr& SynthClips::ArrowHit() {
  static AudioClipPtr c = MakeArrowHit();
  return c;
}
const AudioClipPtr& SynthClips::BowShot() {
  static AudioClipPtr c = MakeBowShot();
  return c;
}
const AudioClipPtr& SynthClips::GlassBreak() {
  static AudioClipPtr c = MakeGlassBreak();
  return c;
}

// Builds whichever of these clips do not exist yet. Explosion is not in the list and has to be
// requested by itself.
std::vector<AudioClipPtr> SynthClips::All() {
  return {ButtonClick(), WinFanfare(), Loss(),     Celebration(), Point(),
          Coin(),        MeleeHit(),   ArrowHit(), BowShot(),     GlassBreak()};
}

}  // namespace zen
