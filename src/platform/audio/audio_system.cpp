/*
 * Keeps two views of each voice: a game-thread slot with clock, owner and clip, and a mixer voice
 * addressed by slot and generation. Calls from AudioSource change the slot and push a matching
 * command; FrameBegin advances the clocks and frees finished slots, and AfterLateUpdate sends
 * changed gains and pitch. Clips of freed slots wait in a retired list until the mixer's counters
 * show it is done with them. With no output feeding, commands are discarded while the clocks run
 * on.
 */
#include "platform/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/internal/mixer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"

namespace zen {

namespace {

// A slot number indexes arrays on both sides, so the two limits must agree.
static_assert(AudioSystem::MAX_VOICES == internal::Mixer::kMaxVoices);

struct Gains {
  float left = 0, right = 0;
};

// SDL gives the length in bytes; a stereo float frame takes 8, so 4096 bytes are 512 frames.
void AudioCallback(void* user, Uint8* stream, int len) {
  static_cast<internal::Mixer*>(user)->Render(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float PitchOf(const AudioSource& s) { return Clamp(s.pitch, 0.f, 10.f); }

}  // namespace

struct AudioSystem::Impl {
  // The game side of a voice: its clock, owner and the clip it keeps alive.
  struct Slot {
    AudioSource* owner = nullptr;
    AudioClipPtr clip;
    double position = 0;  // source frames
    // Start order: the lowest serial is the oldest voice when Allocate has to replace one.
    uint64_t serial = 0;
    // Tells apart successive voices in one slot, so the mixer ignores a command meant for an
    // earlier one.
    uint32_t generation = 0;
    float volumeScale = 1;
    // The gains last sent, compared in AfterLateUpdate so that steady voices cost no commands.
    Gains sent;
    float sentStep = 1;
    bool oneShot = false, loop = false, paused = false, active = false;
  };
  // A clip the audio thread may still read: released once the mixer has seen the start and the
  // voice is no longer sounding there.
  struct Retired {
    AudioClipPtr clip;
    // The mixer's pushed count just after this voice's Start; a consumed count at or above it
    // means the Start has been handled.
    uint64_t seq;
    uint32_t generation;
    int slot;
  };

  internal::Mixer mixer;
  std::array<Slot, MAX_VOICES> slots;
  std::array<uint64_t, MAX_VOICES> startSeq{};
  std::vector<Retired> retired;
  std::vector<AudioListener*> listeners;
  AudioOutput output = AudioOutput::Device;
  SDL_AudioDeviceID device = 0;
  bool deviceTried = false;
  bool sdlAudioInit = false;
  bool warnedListeners = false;
  bool warnedQueue = false;
  int cursor = 0;
  int active = 0;
  uint32_t nextGeneration = 1;
  uint64_t nextSerial = 1;
  // Matches neither a volume in 0..1 nor the -2 used for pause, so the next PushMaster sends.
  float sentMaster = -1;

  // True when something drains the ring. Push drops commands otherwise, as they would only fill it
  // up.
  bool Feeding() const { return device != 0 || output == AudioOutput::Manual; }

  void OpenDevice() {
    // Set before the attempt, so a failed open is not retried on every sound; SetOutput clears it.
    deviceTried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warningf("audio: no sound device (%s); playing silently", SDL_GetError());
      return;
    }
    sdlAudioInit = true;
    SDL_AudioSpec want{}, have{};
    want.freq = AudioClip::FREQUENCY;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &AudioCallback;
    want.userdata = &mixer;
    // No allowed changes: SDL converts to the device's format, so the mixer always runs at 48 kHz stereo.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
      Log::Warningf("audio: cannot open the sound device (%s); playing silently", SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      sdlAudioInit = false;
      return;
    }
    Log::Infof("audio: device open (%s), %d Hz", SDL_GetCurrentAudioDriver(), have.freq);
    // The device opens paused, so the master level is in place before the first callback runs.
    PushMaster();
    SDL_PauseAudioDevice(device, 0);
  }

  void CloseDevice() {
    if (device) SDL_CloseAudioDevice(device);  // joins the audio thread
    device = 0;
    if (sdlAudioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioInit = false;
  }

  void Push(const internal::MixCommand& c) {
    if (!Feeding()) return;
    if (!mixer.Push(c) && !warnedQueue) {
      warnedQueue = true;
      Log::Warning("audio: mixer command queue full; sounds are being dropped");
    }
  }

  void PushMaster() {
    float m = Clamp(AudioListener::volume(), 0.f, 1.f);
    bool paused = AudioListener::pause();
    // Folds volume and pause into one value to compare. A volume changed during a pause is sent
    // when the pause ends, because the key then moves away from -2.
    float key = paused ? -2.f : m;
    if (key == sentMaster) return;
    sentMaster = key;
    mixer.SetMaster(m, paused);
  }

  const AudioListener* Listener() {
    if (listeners.size() > 1 && !warnedListeners) {
      warnedListeners = true;
      Log::Warningf("audio: %zu audio listeners are enabled; using the first", listeners.size());
    }
    return listeners.empty() ? nullptr : listeners.front();
  }

  // Combines volume, distance and pan into one gain per side. With minDistance 1, a source 4 away
  // has att 0.25; at blend 0.5 the gain is multiplied by 0.5 + 0.5 * 0.25 = 0.625. Without a
  // listener the source plays flat.
  Gains GainsFor(const AudioSource& s, float volumeScale) {
    float g = s.mute ? 0.f : std::max(0.f, s.volume) * std::max(0.f, volumeScale);
    float pan = Clamp(s.panStereo, -1.f, 1.f);
    float blend = Clamp(s.spatialBlend, 0.f, 1.f);
    const AudioListener* l = Listener();
    if (blend > 0 && l) {
      Vec3 pos = s.transform().position();
      const Transform& lt = l->transform();
      float d = Distance(pos, lt.position());
      // The lower bounds keep minD above zero and maxD no smaller than minD, whatever the settings
      // say.
      float minD = std::max(1e-3f, s.minDistance);
      float maxD = std::max(minD, s.maxDistance);
      float att = d <= minD ? 1.f : minD / std::min(d, maxD);
      g *= (1 - blend) + blend * att;
      Vec3 local = lt.InverseTransformPoint(pos);
      float len = local.Length();
      // local.x / len is the sideways share of the direction, -1 to 1. A source at the listener
      // has no direction, and the test also avoids dividing by zero.
      if (len > 1e-4f) pan = Clamp(pan + blend * local.x / len, -1.f, 1.f);
    }
    // Equal-power pan, scaled so the centre is unity and capped so no side exceeds it.
    constexpr float kQuarterPi = 0.78539816f;
    // Maps pan -1..1 to an angle of 0 to a quarter turn. At pan 0 both sides get sqrt(2) * cos(45
    // degrees) = 1; at pan 1 the left is 0 and the right is capped from 1.41 to 1.
    float theta = (pan + 1) * kQuarterPi;
    return {g * std::min(1.f, std::sqrt(2.f) * std::cos(theta)),
            g * std::min(1.f, std::sqrt(2.f) * std::sin(theta))};
  }

  // The mixer reads samples through a raw pointer, so while it is fed the clip moves to the
  // retired list instead of being dropped. The slot's generation and startSeq must still be those
  // of the ending voice.
  void Retire(int i) {
    Slot& s = slots[i];
    if (s.clip && Feeding()) retired.push_back({std::move(s.clip), startSeq[i], s.generation, i});
    s.clip.reset();
  }

  void ReleaseRetired() {
    if (retired.empty()) return;
    uint64_t consumed = mixer.consumedCount();
    bool feeding = Feeding();
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [&](const Retired& r) {
                                   // Both tests are needed: before the Start is consumed the slot
                                   // shows another generation, which alone would look as if the
                                   // voice had ended.
                                   return !feeding || (consumed >= r.seq &&
                                                       mixer.playingGeneration(r.slot) != r.generation);
                                 }),
                  retired.end());
  }

  // Frees a slot on the game side; `stop` also fades it out on the audio side.
  void Free(int i, bool stop) {
    Slot& s = slots[i];
    // Makes freeing an idle slot harmless, so callers need not check and active is not counted
    // down twice.
    if (!s.active) return;
    if (stop) {
      internal::MixCommand c;
      c.type = internal::MixCommand::Stop;
      c.slot = uint16_t(i);
      c.generation = s.generation;
      Push(c);
    }
    if (AudioSource* o = s.owner) {
      if (s.oneShot)
        --o->oneShots_;
      else if (o->mainSlot_ == i)
        o->mainSlot_ = -1;
    }
    Retire(i);
    s.active = false;
    s.owner = nullptr;
    --active;
  }

  // Searches onward from the slot after the last one given out. A Start overwrites the mixer's
  // voice at once, so reusing a just stopped slot late leaves its fade-out time to finish.
  int Allocate() {
    for (int n = 0; n < MAX_VOICES; ++n) {
      int i = (cursor + n) % MAX_VOICES;
      if (!slots[i].active) {
        cursor = (i + 1) % MAX_VOICES;
        return i;
      }
    }
    // All busy: replace the oldest voice, preferring one that would end by itself.
    int best = -1;
    // The first pass looks only at non-looping voices, the second at all of them. With loops of
    // serial 1 and 2 and a one-shot of serial 9, the one-shot is replaced.
    for (int pass = 0; pass < 2 && best < 0; ++pass)
      for (int i = 0; i < MAX_VOICES; ++i)
        if ((pass == 1 || !slots[i].loop) && (best < 0 || slots[i].serial < slots[best].serial)) best = i;
    Free(best, true);
    return best;
  }
};

AudioSystem::AudioSystem() : impl_(std::make_unique<Impl>()) {
  impl_->retired.reserve(4 * MAX_VOICES);
  impl_->listeners.reserve(4);
}

AudioSystem::~AudioSystem() {
  // Comes first because the audio thread renders from the mixer inside impl_, which is about to be
  // destroyed.
  impl_->CloseDevice();
  // Clears the owners' voice state, so a later Stop on a source finds nothing to stop and does not
  // call into this system.
  for (auto& s : impl_->slots)
    if (s.owner) {
      if (s.oneShot)
        --s.owner->oneShots_;
      else
        s.owner->mainSlot_ = -1;
    }
}

void AudioSystem::SetOutput(AudioOutput output) {
  if (output == impl_->output) return;
  // Voices do not move to the new output; their sources see them end here.
  for (int i = 0; i < MAX_VOICES; ++i) impl_->Free(i, true);
  impl_->CloseDevice();
  impl_->retired.clear();  // nothing reads the clips any more
  impl_->output = output;
  impl_->deviceTried = false;
  // Forces the master level to be sent again. Manual output gets it at once below, a device when
  // it opens.
  impl_->sentMaster = -1;
  if (output == AudioOutput::Manual) impl_->PushMaster();
}

AudioOutput AudioSystem::output() const { return impl_->output; }
bool AudioSystem::isDeviceOpen() const { return impl_->device != 0; }
int AudioSystem::voiceCount() const { return impl_->active; }

void AudioSystem::Render(float* out, int frames) {
  if (impl_->output != AudioOutput::Manual) {
    Log::Warning("audio: Render is only for manual output; the device mixes by itself");
    std::fill(out, out + 2 * frames, 0.f);
    return;
  }
  impl_->mixer.Render(out, frames);
}

void AudioSystem::FrameBegin() {
  Impl& m = *impl_;
  m.ReleaseRetired();
  // The global pause holds every clock, but retired clips are released even then.
  if (AudioListener::pause() || m.active == 0) return;
  // At 60 frames per second this is 800 source frames, and a pitch of 2 moves the clock by 1600.
  const double frames = double(Time::unscaledDeltaTime()) * AudioClip::FREQUENCY;
  for (int i = 0; i < MAX_VOICES; ++i) {
    Impl::Slot& s = m.slots[i];
    if (!s.active || s.paused) continue;
    s.position += frames * PitchOf(*s.owner);
    double n = double(s.clip->samples());
    if (s.position >= n) {
      if (s.loop)
        s.position = std::fmod(s.position, n);
      else
        m.Free(i, false);  // the mixer reaches the same end by itself
    }
  }
}

void AudioSystem::AfterLateUpdate() {
  Impl& m = *impl_;
  m.PushMaster();
  if (!m.Feeding()) return;
  for (int i = 0; i < MAX_VOICES; ++i) {
    Impl::Slot& s = m.slots[i];
    if (!s.active) continue;
    Gains g = m.GainsFor(*s.owner, s.volumeScale);
    float step = PitchOf(*s.owner);
    if (std::fabs(g.left - s.sent.left) < 1e-4f && std::fabs(g.right - s.sent.right) < 1e-4f &&
        step == s.sentStep)
      continue;
    s.sent = g;
    s.sentStep = step;
    internal::MixCommand c;
    c.type = internal::MixCommand::Params;
    c.slot = uint16_t(i);
    c.generation = s.generation;
    c.gainL = g.left;
    c.gainR = g.right;
    c.step = step;
    m.Push(c);
  }
}

int AudioSystem::StartVoice(AudioSource& source, const AudioClipPtr& clip, float volumeScale, bool oneShot) {
  Impl& m = *impl_;
  // Must precede the Start command, which Push would discard while no device is open.
  if (m.output == AudioOutput::Device && !m.deviceTried) m.OpenDevice();
  int i = m.Allocate();
  Impl::Slot& s = m.slots[i];
  s.owner = &source;
  s.clip = clip;
  s.position = 0;
  s.serial = m.nextSerial++;
  s.generation = m.nextGeneration++;
  if (m.nextGeneration == 0) m.nextGeneration = 1;  // 0 means idle to the mixer
  s.volumeScale = volumeScale;
  s.oneShot = oneShot;
  // One-shots ignore the source's loop setting, so they end by themselves.
  s.loop = !oneShot && source.loop;
  s.paused = false;
  s.active = true;
  // Gains are worked out before the Start, so the voice begins at its proper level rather than
  // ramping up to it.
  s.sent = m.GainsFor(source, volumeScale);
  s.sentStep = PitchOf(source);
  ++m.active;
  if (oneShot) ++source.oneShots_;

  internal::MixCommand c;
  c.type = internal::MixCommand::Start;
  c.slot = uint16_t(i);
  c.generation = s.generation;
  // A raw pointer into the clip's samples; s.clip keeps them alive, and later the retired list
  // does.
  c.data = clip->data().data();
  c.frames = uint32_t(clip->samples());
  c.channels = uint8_t(clip->channels());
  c.loop = s.loop;
  c.position = 0;
  c.step = s.sentStep;
  c.gainL = s.sent.left;
  c.gainR = s.sent.right;
  m.Push(c);
  // Read after the push so the count includes the Start, and before the Free below, which copies
  // it into the retired entry.
  m.startSeq[i] = m.mixer.pushedCount();
  if (clip->samples() == 0) m.Free(i, false);  // an empty clip is over at once
  return s.active ? i : -1;
}

void AudioSystem::StopVoice(int slot) {
  if (slot >= 0 && slot < MAX_VOICES) impl_->Free(slot, true);
}

void AudioSystem::StopVoices(AudioSource& source) {
  for (int i = 0; i < MAX_VOICES; ++i)
    if (impl_->slots[i].active && impl_->slots[i].owner == &source) impl_->Free(i, true);
}

void AudioSystem::PauseVoices(AudioSource& source, bool paused) {
  for (int i = 0; i < MAX_VOICES; ++i) {
    Impl::Slot& s = impl_->slots[i];
    // Voices already in the wanted state are skipped, so a command goes out only on a change.
    if (!s.active || s.owner != &source || s.paused == paused) continue;
    s.paused = paused;
    internal::MixCommand c;
    c.type = paused ? internal::MixCommand::Pause : internal::MixCommand::Resume;
    c.slot = uint16_t(i);
    c.generation = s.generation;
    impl_->Push(c);
  }
}

double AudioSystem::VoicePosition(int slot) const {
  if (slot < 0 || slot >= MAX_VOICES || !impl_->slots[slot].active) return 0;
  return impl_->slots[slot].position / AudioClip::FREQUENCY;
}

void AudioSystem::SeekVoice(int slot, double seconds) {
  if (slot < 0 || slot >= MAX_VOICES || !impl_->slots[slot].active) return;
  Impl::Slot& s = impl_->slots[slot];
  double n = double(s.clip->samples());
  // Stops at the last frame, as the mixer ignores a seek to the end or beyond: in a clip of 100
  // frames, one second becomes frame 99.
  s.position = std::clamp(seconds * AudioClip::FREQUENCY, 0.0, std::max(0.0, n - 1));
  internal::MixCommand c;
  c.type = internal::MixCommand::Seek;
  c.slot = uint16_t(slot);
  c.generation = s.generation;
  c.position = s.position;
  impl_->Push(c);
}

void AudioSystem::AddListener(AudioListener& listener) {
  auto& v = impl_->listeners;
  // One entry per listener, in order of enabling; Listener uses the front one.
  if (std::find(v.begin(), v.end(), &listener) == v.end()) v.push_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) {
  auto& v = impl_->listeners;
  v.erase(std::remove(v.begin(), v.end(), &listener), v.end());
}

}  // namespace zen
