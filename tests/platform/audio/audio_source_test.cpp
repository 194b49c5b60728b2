// Playback state as the game sees it: it follows frame time whether or not a sound device exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio_fixture.h"
#include "platform/scene/log.h"

namespace zen::test {
namespace {

// Runs frames of 1/60 s and answers how many passed before the source stopped playing.
int FramesUntilSilent(World& w, AudioSource& s, int limit = 1000) {
  // The check comes before the frame, so the answer is the number of frames run: 0 for a source
  // already silent, and `limit` for one still playing when the loop gives up.
  for (int n = 0; n < limit; ++n) {
    if (!s.isPlaying()) return n;
    w.Frame(1 / 60.f);
  }
  return limit;
}

class PlaybackTest : public AudioTest, public ::testing::WithParamInterface<AudioOutput> {
 protected:
  // Replaces the base SetUp instead of calling it, so the output under test is the only one set.
  // The base TearDown still runs and restores the listener's volume and pause.
  void SetUp() override {
    Time::Reset();
    audio.SetOutput(GetParam());
  }
};

TEST_P(PlaybackTest, HalfSecondClipEndsAfterHalfASecondOfFrames) {
  AudioSource* s = Source(ConstantClip(0.1f, 24000));
  s->Play();
  // 24000 samples at 48000 a second last 0.5 s, which is 30 frames of 1/60 s.
  EXPECT_EQ(FramesUntilSilent(world, *s), 30);
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_P(PlaybackTest, PitchTwoEndsInHalfTheTime) {
  AudioSource* s = Source(ConstantClip(0.1f, 24000));
  s->pitch = 2;
  s->Play();
  EXPECT_EQ(FramesUntilSilent(world, *s), 15);
}

TEST_P(PlaybackTest, LoopingNeverEnds) {
  AudioSource* s = Source(ConstantClip(0.1f, 4800));
  s->loop = true;
  s->Play();
  EXPECT_EQ(FramesUntilSilent(world, *s, 125), 125);
  // The clip lasts 0.1 s, or 6 frames. 125 frames hold 20 whole passes (2.0 s) and 5 frames more,
  // so the clock wraps and reads about 0.083 s.
  EXPECT_NEAR(s->time(), 125 / 60.0 - 2.0, 1e-3);
}

TEST_P(PlaybackTest, ClockFollowsUnscaledTimeAndPitch) {
  AudioSource* s = Source(ConstantClip(0.1f, 48000));
  Time::SetTimeScale(0);  // a paused game still hears its sounds
  s->Play();
  for (int i = 0; i < 15; ++i) world.Frame(1 / 60.f);
  EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
  s->pitch = 0.5f;
  for (int i = 0; i < 15; ++i) world.Frame(1 / 60.f);
  // The new pitch applies only to the time after it was set: 0.25 s already played plus 15 frames
  // at half speed (0.125 s).
  EXPECT_NEAR(s->time(), 0.375f, 1e-4f);
  s->SetTime(0.9f);
  EXPECT_NEAR(s->time(), 0.9f, 1e-4f);
  // TearDown leaves the time scale alone, so the test puts it back itself.
  Time::SetTimeScale(1);
}

TEST_P(PlaybackTest, PauseHoldsTheClock) {
  AudioSource* s = Source(ConstantClip(0.1f, 48000));
  s->Play();
  for (int i = 0; i < 6; ++i) world.Frame(1 / 60.f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  for (int i = 0; i < 30; ++i) world.Frame(1 / 60.f);
  // Six frames give 0.1 s, and the 30 paused frames add nothing.
  EXPECT_NEAR(s->time(), 0.1f, 1e-4f);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  world.Frame(1 / 60.f);
  EXPECT_NEAR(s->time(), 0.1f + 1 / 60.f, 1e-4f);

  // The listener's pause holds the clock as well, although the source itself was never paused
  // again.
  AudioListener::SetPause(true);
  for (int i = 0; i < 30; ++i) world.Frame(1 / 60.f);
  EXPECT_NEAR(s->time(), 0.1f + 1 / 60.f, 1e-4f);
}

TEST_P(PlaybackTest, StopDisableAndDestroyEndPlayback) {
  AudioSource* a = Source(ConstantClip(0.1f, 48000));
  AudioSource* b = Source(ConstantClip(0.1f, 48000));
  AudioSource* c = Source(ConstantClip(0.1f, 48000));
  for (AudioSource* s : {a, b, c}) s->Play();
  a->PlayOneShot(ConstantClip(0.1f, 48000));
  // Three main clips and one one-shot: `a` owns two voices, and its Stop has to end both for the
  // final count to reach 0.
  EXPECT_EQ(audio.voiceCount(), 4);
  a->Stop();
  EXPECT_FALSE(a->isPlaying());
  b->gameObject().SetActive(false);
  EXPECT_FALSE(b->isPlaying());
  Destroy(&c->gameObject());
  // One frame is far too short for the one-second clips to run out, so a count of 0 can only come
  // from the stop, the deactivation and the destruction.
  world.Frame(1 / 60.f);
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_P(PlaybackTest, OneShotKeepsTheSourcePlaying) {
  AudioSource* s = Source(nullptr);
  s->PlayOneShot(ConstantClip(0.1f, 4800));
  EXPECT_TRUE(s->isPlaying());
  // With no main clip, the one-shot alone keeps isPlaying true, for its 4800 samples or 6 frames.
  EXPECT_EQ(FramesUntilSilent(world, *s), 6);
}

TEST_P(PlaybackTest, MisuseLogsAndDoesNothing) {
  Log::Clear();
  Log::SetEcho(false);
  AudioSource* s = Source(nullptr);
  s->Play();
  EXPECT_TRUE(Log::Contains("Play with no clip"));
  // With a clip in place, the missing-clip case is ruled out and being disabled is what stops the
  // second Play.
  s->clip = ConstantClip(0.1f, 4800);
  s->SetEnabled(false);
  s->Play();
  EXPECT_TRUE(Log::Contains("cannot play while disabled"));
  EXPECT_FALSE(s->isPlaying());
  Log::SetEcho(true);
}

TEST_P(PlaybackTest, CopiesTakeSettingsNotPlayback) {
  AudioSource* s = Source(ConstantClip(0.1f, 48000));
  s->volume = 0.3f;
  s->pitch = 1.5f;
  s->loop = true;
  // The original is playing when it is copied, so a copy that took over playback state would show
  // up as playing.
  s->Play();
  GameObject* copy = Instantiate(s->gameObject());
  auto* c = copy->GetComponent<AudioSource>();
  EXPECT_FALSE(c->isPlaying());
  EXPECT_EQ(c->clip, s->clip);
  EXPECT_FLOAT_EQ(c->volume, 0.3f);
  EXPECT_FLOAT_EQ(c->pitch, 1.5f);
  EXPECT_TRUE(c->loop);
}

INSTANTIATE_TEST_SUITE_P(Outputs, PlaybackTest,
                         ::testing::Values(AudioOutput::None, AudioOutput::Manual, AudioOutput::Device),
                         [](const auto& info) {
                           // Test names must be unique and made of letters, digits or underscores,
                           // so each output gets a plain word in place of an index.
                           switch (info.param) {
                             case AudioOutput::None:
                               return std::string("None");
                             case AudioOutput::Manual:
                               return std::string("Manual");
                             default:
                               return std::string("Device");
                           }
                         });

TEST_F(AudioTest, WithoutAnyDeviceStateStillAdvances) {
  // Hides the fixture's dummy driver and has to come before the device output is chosen. Its
  // destructor puts "dummy" back before the fixture's own object restores the outer value.
  ScopedEnv noDriver("SDL_AUDIODRIVER", "no-such-driver");
  Log::Clear();
  Log::SetEcho(false);
  audio.SetOutput(AudioOutput::Device);
  AudioSource* s = Source(ConstantClip(0.1f, 24000));
  s->Play();
  EXPECT_FALSE(audio.isDeviceOpen());
  EXPECT_TRUE(Log::Contains("playing silently"));
  // The same 30 frames as with a working output: the clock is driven by frames, not by a device
  // consuming samples.
  EXPECT_EQ(FramesUntilSilent(world, *s), 30);
  Log::SetEcho(true);
}

TEST_F(AudioTest, DummyDriverOpensADevice) {
  audio.SetOutput(AudioOutput::Device);
  AudioSource* s = Source(ConstantClip(0.1f, 24000));
  s->Play();
  EXPECT_TRUE(audio.isDeviceOpen());
}

}  // namespace
}  // namespace zen::test
