// A world whose audio is mixed on the test's thread, and clips made of known samples.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace zen::test {

/// A clip holding one value throughout, so mixed levels can be read off directly.
inline AudioClipPtr ConstantClip(float value, int frames) {
  return AudioClip::Create("constant", 1, std::vector<float>(size_t(frames), value));
}

/// A clip rising linearly (frame i holds 0.5 (i + 1) / frames), so the read position shows in the output.
inline AudioClipPtr RampClip(int frames) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[size_t(i)] = 0.5f * float(i + 1) / float(frames);
  return AudioClip::Create("ramp", 1, std::move(s));
}

/// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    audio.SetOutput(AudioOutput::Manual);
  }
  void TearDown() override {
    AudioListener::SetVolume(1);
    AudioListener::SetPause(false);
  }

  AudioSource* Source(const AudioClipPtr& clip, Vec3 position = {}) {
    GameObject* go = GameObject::Create("source");
    go->transform().SetPosition(position);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = clip;
    return s;
  }

  /// Mixes `frames` frames; answers the interleaved stereo samples.
  std::vector<float> Render(int frames) {
    std::vector<float> out(size_t(2 * frames));
    audio.Render(out.data(), frames);
    return out;
  }

  /// Frames of a channel (0 left, 1 right) that are not silent.
  static int Sounding(const std::vector<float>& out, int channel = 0) {
    int n = 0;
    for (size_t i = size_t(channel); i < out.size(); i += 2) n += std::fabs(out[i]) > 1e-6f;
    return n;
  }

  // Device output in tests means SDL's dummy driver, which runs a real audio thread.
  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  World world;
  AudioSystem& audio = world.GetOrAddSubsystem<AudioSystem>();
};

}  // namespace zen::test
