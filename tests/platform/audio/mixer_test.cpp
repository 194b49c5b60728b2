// What reaches the speakers: summing, volume, pitch, loops, stops, distance and pan.
#include "platform/audio/internal/mixer.h"

#include <gtest/gtest.h>

#include "audio_fixture.h"

namespace zen::test {
namespace {

using MixerTest = AudioTest;

TEST_F(MixerTest, SumsSourcesAtTheirVolumes) {
  Source(ConstantClip(0.2f, 4800))->Play();
  AudioSource* b = Source(ConstantClip(0.3f, 4800));
  b->volume = 0.5f;
  b->Play();
  auto out = Render(256);
  for (int i = 0; i < 256; ++i) {
    // 0.2 at full volume plus 0.3 at half volume gives 0.35, and a mono clip reaches both channels
    // at the same level.
    ASSERT_NEAR(out[2 * i], 0.35f, 1e-5f) << "frame " << i;
    ASSERT_NEAR(out[2 * i + 1], 0.35f, 1e-5f) << "frame " << i;
  }
}

TEST_F(MixerTest, VolumeChangeReachesTheMixerAfterTheFrame) {
  AudioSource* s = Source(ConstantClip(0.4f, 48000));
  s->Play();
  // Starts the voice at its old level first, so the change below acts on a sound already being
  // mixed.
  Render(64);
  s->volume = 0.25f;
  // The frame carries the source's new volume to the mixer; the next block ramps to it and the one
  // after holds 0.4 * 0.25 = 0.1 steadily.
  world.Frame(1 / 60.f);
  Render(64);  // the change ramps over one block so it cannot click
  auto out = Render(64);
  EXPECT_NEAR(out[0], 0.1f, 1e-5f);
  s->mute = true;
  world.Frame(1 / 60.f);
  Render(64);
  EXPECT_EQ(Sounding(Render(64)), 0);
}

TEST_F(MixerTest, PitchChangesReadSpeedAndLength) {
  struct Case {
    float pitch;
    int sounding;
  };
  // The sounding length is 4800 / pitch, for example 4800 / 1.5 = 3200 output frames.
  for (Case c : {Case{1.f, 4800}, Case{2.f, 2400}, Case{0.5f, 9600}, Case{1.5f, 3200}}) {
    SCOPED_TRACE(c.pitch);
    AudioSource* s = Source(RampClip(4800));
    s->pitch = c.pitch;
    s->Play();
    // Longer than the slowest case (9600 frames), so each clip runs out within the block. Even the
    // ramp's first sample, about 0.0001, is above the threshold in Sounding, so no frame of the
    // clip is missed.
    auto out = Render(12000);
    EXPECT_EQ(Sounding(out), c.sounding);
    // Output frame k reads the clip at k * pitch (linear interpolation is exact on a ramp).
    for (int k : {10, 700, 1500}) EXPECT_NEAR(out[2 * k], 0.5f * (float(k) * c.pitch + 1) / 4800.f, 1e-4f);
    s->Stop();
    Render(512);
  }
}

TEST_F(MixerTest, LoopKeepsPlayingAndStopEndsIt) {
  AudioSource* s = Source(ConstantClip(0.25f, 480));
  s->loop = true;
  s->Play();
  // Ten passes over a 480-frame clip; a gap at any loop point would lower the count.
  EXPECT_EQ(Sounding(Render(4800)), 4800);
  s->Stop();
  auto fade = Render(512);
  EXPECT_GT(std::fabs(fade[0]), 0.f);  // a stop fades out over one block
  EXPECT_LT(std::fabs(fade[2 * 511]), 0.01f);
  EXPECT_EQ(Sounding(Render(512)), 0);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(MixerTest, RestartFromTheStartFadesTheOldVoice) {
  AudioSource* s = Source(RampClip(48000));
  s->Play();
  Render(4800);
  s->Play();
  Render(512);
  auto out = Render(1);
  // The new voice has read 512 frames, so this one is clip frame 512, worth about 0.0053. The old
  // voice, near frame 5300, would add about 0.055 if it were still heard.
  EXPECT_NEAR(out[0], 0.5f * 513.f / 48000.f, 1e-4f);
  EXPECT_EQ(audio.voiceCount(), 1);
}

TEST_F(MixerTest, DistanceAttenuatesFromTheListener) {
  GameObject::Create("camera")->AddComponent<AudioListener>();
  float previous = 1e9f;
  for (float d : {0.5f, 2.f, 8.f, 32.f}) {
    SCOPED_TRACE(d);
    // Straight ahead on the z axis, so panning does not shift the level and only distance acts.
    AudioSource* s = Source(ConstantClip(0.5f, 4800), {0, 0, d});
    s->spatialBlend = 1;
    s->minDistance = 1;
    s->Play();
    auto out = Render(64);
    // Full level up to minDistance, then inverse distance: 0.5, 0.25, 0.0625 and about 0.0156 for
    // the four cases.
    float expected = 0.5f * (d <= 1 ? 1.f : 1.f / d);
    EXPECT_NEAR(out[0], expected, 1e-4f);
    EXPECT_LT(out[0], previous + 1e-6f);
    previous = out[0];
    s->Stop();
    // Lets the stopped source fade out completely, or its tail would add to the next distance's
    // reading.
    Render(512);
  }
}

TEST_F(MixerTest, SpatialBlendMixesFlatAndPositioned) {
  GameObject::Create("camera")->AddComponent<AudioListener>();
  AudioSource* s = Source(ConstantClip(0.5f, 4800), {0, 0, 4});
  s->spatialBlend = 0.5f;
  s->Play();
  // The flat half keeps its full level and the positioned half is cut to 1/4 at distance 4: 0.5 *
  // (0.5 + 0.125) = 0.3125.
  EXPECT_NEAR(Render(64)[0], 0.5f * (0.5f + 0.5f * 0.25f), 1e-4f);
}

TEST_F(MixerTest, PansTowardsTheSideOfTheListener) {
  GameObject* cam = GameObject::Create("camera");
  cam->AddComponent<AudioListener>();
  AudioSource* right = Source(ConstantClip(0.5f, 4800), {3, 0, 0});
  right->spatialBlend = 1;
  // The source is 3 away, inside this distance, so there is no attenuation and the levels show the
  // pan alone.
  right->minDistance = 5;
  right->Play();
  auto out = Render(64);
  EXPECT_NEAR(out[0], 0.f, 1e-4f);
  EXPECT_NEAR(out[1], 0.5f, 1e-4f);
  // Turning the listener round puts the source on the other side.
  cam->transform().SetRotation(Quat::Euler(0, 180, 0));
  world.Frame(1 / 60.f);
  // Absorbs the ramp from the old pan to the new one, so the next block is read at steady levels.
  Render(64);
  out = Render(64);
  EXPECT_NEAR(out[0], 0.5f, 1e-3f);
  EXPECT_NEAR(out[1], 0.f, 1e-3f);
}

TEST_F(MixerTest, ListenerVolumeAndPauseActOnEverything) {
  Source(ConstantClip(0.4f, 48000))->Play();
  AudioListener::SetVolume(0.5f);
  world.Frame(1 / 60.f);
  Render(64);
  // The listener's volume scales the source's level: 0.4 * 0.5 = 0.2.
  EXPECT_NEAR(Render(64)[0], 0.2f, 1e-5f);
  AudioListener::SetPause(true);
  world.Frame(1 / 60.f);
  Render(64);
  EXPECT_EQ(Sounding(Render(64)), 0);
}

TEST_F(MixerTest, OneShotsPlayOverTheMainClip) {
  AudioSource* s = Source(ConstantClip(0.2f, 48000));
  s->Play();
  s->PlayOneShot(ConstantClip(0.1f, 100), 0.5f);
  auto out = Render(200);
  // 0.2 from the main clip plus 0.1 * 0.5 from the one-shot. By frame 150 the 100-frame one-shot
  // is over and only 0.2 remains.
  EXPECT_NEAR(out[0], 0.25f, 1e-5f);
  EXPECT_NEAR(out[2 * 150], 0.2f, 1e-5f);
}

TEST_F(MixerTest, TooManyVoicesReplaceTheOldest) {
  std::vector<AudioSource*> sources;
  // Six more than the limit, so the first six sources lose their voices to the last six.
  for (int i = 0; i < AudioSystem::MAX_VOICES + 6; ++i) {
    sources.push_back(Source(ConstantClip(0.001f, 48000)));
    sources.back()->Play();
  }
  EXPECT_EQ(audio.voiceCount(), AudioSystem::MAX_VOICES);
  EXPECT_FALSE(sources.front()->isPlaying());
  EXPECT_TRUE(sources.back()->isPlaying());
  // Gives the replaced voices time to fade; six of them still sounding would put the sum 0.006 too
  // high.
  Render(512);
  EXPECT_NEAR(Render(1)[0], 0.001f * AudioSystem::MAX_VOICES, 1e-5f);
}

TEST(SoftClip, LinearBelowTheKneeBoundedAboveIt) {
  for (float x : {0.f, 0.3f, -0.5f, 0.79f}) EXPECT_FLOAT_EQ(internal::Mixer::SoftClip(x), x);
  float prev = 0;
  // Above the knee the curve may flatten but must not fall or pass 1, and negative input has to
  // mirror positive input exactly.
  for (float x = 0.8f; x < 8.f; x += 0.01f) {
    float y = internal::Mixer::SoftClip(x);
    EXPECT_LE(y, 1.f);
    EXPECT_GE(y, prev);
    EXPECT_FLOAT_EQ(internal::Mixer::SoftClip(-x), -y);
    prev = y;
  }
}

}  // namespace
}  // namespace zen::test
