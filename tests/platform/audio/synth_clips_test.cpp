// The synthesised effects measured as a listener would judge them: audible, never clipped, no DC,
// no click at either end, and a shape that decays instead of being cut off. Each is also written
// as a WAV file next to the test binary for listening.
#include "platform/audio/synth_clips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/audio/wav_file.h"

namespace zen {
namespace {

struct Stats {
  float peak = 0, brightness = 0, rmsDb = 0, mean = 0, headPeak = 0, tailPeak = 0, peakAt = 0,
        lastTenthRms = 0, loudestTenthRms = 0;
};

float Rms(const std::vector<float>& s, size_t from, size_t to) {
  double e = 0;
  for (size_t i = from; i < to; ++i) e += double(s[i]) * s[i];
  return to > from ? float(std::sqrt(e / double(to - from))) : 0.f;
}

Stats Measure(const AudioClip& c) {
  const auto& s = c.data();
  Stats st;
  double sum = 0;
  size_t at = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    sum += s[i];
    if (std::fabs(s[i]) > st.peak) {
      st.peak = std::fabs(s[i]);
      at = i;
    }
  }
  st.mean = float(sum / double(s.size()));
  // Energy of the first difference over the signal's: (2 sin(pi f / rate))^2 for a sine at f, so
  // 0.45 means the energy centre sits near 5 kHz.
  double diff = 0, energy = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    diff += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    energy += double(s[i]) * s[i];
  }
  st.brightness = float(diff / energy);
  st.rmsDb = 20.f * std::log10(Rms(s, 0, s.size()));
  st.peakAt = float(at) / float(s.size());
  // A click is a jump out of or into silence: look at the first and last quarter millisecond.
  const size_t edge = size_t(AudioClip::FREQUENCY / 4000);
  for (size_t i = 0; i < edge; ++i) {
    st.headPeak = std::max(st.headPeak, std::fabs(s[i]));
    st.tailPeak = std::max(st.tailPeak, std::fabs(s[s.size() - 1 - i]));
  }
  const size_t tenth = s.size() / 10;
  st.lastTenthRms = Rms(s, s.size() - tenth, s.size());
  for (int k = 0; k < 10; ++k)
    st.loudestTenthRms = std::max(st.loudestTenthRms, Rms(s, size_t(k) * tenth, size_t(k + 1) * tenth));
  return st;
}

TEST(SynthClips, EveryClipSoundsCleanAndSitsAtASensibleLevel) {
  std::printf("%-12s %6s %6s %7s %8s %8s %8s %6s %6s\n", "clip", "secs", "peak", "rms dB", "mean", "head",
              "tail", "peak@", "bright");
  for (const AudioClipPtr& clip : SynthClips::All()) {
    SCOPED_TRACE(clip->name());
    ASSERT_GT(clip->samples(), 0);
    Stats st = Measure(*clip);
    std::printf("%-12s %6.3f %6.3f %7.1f %8.5f %8.5f %8.5f %6.2f %6.3f\n", clip->name().c_str(),
                clip->length(), st.peak, st.rmsDb, st.mean, st.headPeak, st.tailPeak, st.peakAt,
                st.brightness);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GT(clip->length(), 0.05f);
    EXPECT_LT(clip->length(), 2.5f);
    EXPECT_GT(st.peak, 0.2f);  // audible
    EXPECT_LE(st.peak, 0.7f);  // headroom when several play at once
    EXPECT_GT(st.rmsDb, -36.f);
    EXPECT_LT(st.rmsDb, -8.f);  // short effects, not a wall of sound
    EXPECT_LT(std::fabs(st.mean), 0.005f);
    EXPECT_LT(st.brightness, 0.45f);  // not harsh
    EXPECT_LT(st.headPeak, 0.05f);    // no click at the start
    EXPECT_LT(st.tailPeak, 0.02f);    // nor at the end
    EXPECT_EQ(clip->data().front(), 0.f);
    EXPECT_LT(std::fabs(clip->data().back()), 1e-3f);
    EXPECT_LT(st.lastTenthRms, 0.3f * st.loudestTenthRms);  // it decays rather than being cut off
    EXPECT_TRUE(WavFile::Write(std::string(ZEN_TEST_OUTPUT_DIR) + "/" + clip->name() + ".wav", *clip));
  }
}

TEST(SynthClips, BuiltOnceAndDistinct) {
  EXPECT_EQ(SynthClips::Coin().get(), SynthClips::Coin().get());
  auto all = SynthClips::All();
  ASSERT_EQ(all.size(), 10u);
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i]->name(), all[j]->name());
}

TEST(WavFile, RoundTripsWithinSixteenBitPrecision) {
  std::string path = std::string(ZEN_TEST_OUTPUT_DIR) + "/roundtrip.wav";
  AudioClipPtr stereo = AudioClip::Create("roundtrip", 2, {0.f, 0.5f, -0.25f, 0.999f, -1.f, 0.1f});
  ASSERT_TRUE(WavFile::Write(path, *stereo));
  AudioClipPtr back = WavFile::Read(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->channels(), 2);
  EXPECT_EQ(back->samples(), 3);
  EXPECT_EQ(back->name(), "roundtrip");
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(back->data()[i], stereo->data()[i], 1.f / 16384);
}

}  // namespace
}  // namespace zen
