// Audio figures: the mixer's cost per device block, and heap traffic of a steady frame with sounds.
#include <vector>

#include "bench.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/synth_clips.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

ZEN_FIGURE(audio_mix) {
  zen::World world;
  auto& audio = world.GetOrAddSubsystem<zen::AudioSystem>();
  audio.SetOutput(zen::AudioOutput::Manual);
  for (int i = 0; i < zen::AudioSystem::MAX_VOICES; ++i) {
    auto* s = zen::GameObject::Create("source")->AddComponent<zen::AudioSource>();
    s->clip = zen::SynthClips::WinFanfare();
    s->loop = true;
    s->pitch = 0.75f + 0.01f * float(i);  // fractional steps, the costly path
    s->Play();
  }
  std::vector<float> out(2 * 800);
  double sec = zen::bench::MedianSeconds(200, [&] { audio.Render(out.data(), 512); });
  // A 512-frame block lasts 10.7 ms at 48 kHz; the mixer must take a small share of that.
  zen::bench::Report("audio.mix_64_voices_512_frames.us", sec * 1e6, "us");

  world.Frame(1 / 60.f);
  long long before = zen::bench::AllocationCount();
  for (int f = 0; f < 120; ++f) {
    world.Frame(1 / 60.f);
    audio.Render(out.data(), 800);
  }
  zen::bench::Report("audio.steady_frame_allocations", double(zen::bench::AllocationCount() - before) / 120,
                     "per frame");
}
