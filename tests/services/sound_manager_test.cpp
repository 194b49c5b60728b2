// The sound switch (stored inverted, surviving a restart), silence with sound off, the perfect
// sequence, the background fade-out and the haptic pulses.
#include "services/sound_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/audio/synth_clips.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"
#include "platform/sdk/sdk.h"
#include "services/sound.h"

namespace {

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zen::Prefs::OpenInMemory();
    zen::Sdk::ResetToDesktop();
    zen::Time::Reset();
    SoundManager::Instance = nullptr;
    SoundManager::isSound = false;  // CheckSound must set it from the store
    SoundManager::updateSoundIcon = nullptr;
  }
  // The callback may capture a test's local variables by reference, so it must not outlive that
  // test.
  void TearDown() override { SoundManager::updateSoundIcon = nullptr; }

  zen::AudioSource* Source(const char* name, zen::GameObject* parent = nullptr) {
    zen::GameObject* go = zen::GameObject::Create(name, parent ? &parent->transform() : nullptr);
    auto* s = go->AddComponent<zen::AudioSource>();
    s->clip = zen::SynthClips::ButtonClick();
    return s;
  }
  SoundManager* Manager() {
    zen::GameObject* go = zen::GameObject::Create("SoundManager");
    // The object stays inactive until button is assigned, so the manager's activation code finds
    // its fields filled in.
    go->SetActive(false);
    SoundManager* m = go->AddComponent<SoundManager>();
    m->button = Source("Button", go);
    go->SetActive(true);
    return m;
  }
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest whole frame: 0.25 s gives 15 frames and 0.3 s gives 18.
    for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i) world->Frame(1 / 60.f);
  }
  // The cast is valid because SetUp has put the desktop SDK in place, whose haptics record their
  // pulses.
  zen::DesktopHaptics& haptics() { return static_cast<zen::DesktopHaptics&>(zen::Sdk::haptics()); }

  std::unique_ptr<zen::World> world = std::make_unique<zen::World>();
};

TEST_F(SoundTest, FreshInstallHasSoundOn) {
  Manager();
  EXPECT_TRUE(SoundManager::isSound);
  // Reading the default must not write it: the key stays absent until the first toggle.
  EXPECT_FALSE(zen::Prefs::HasKey("isSound"));
}

TEST_F(SoundTest, ToggleStoresTheInverseAndTellsTheIcon) {
  SoundManager* m = Manager();
  std::vector<bool> icons, answers;
  SoundManager::updateSoundIcon = [&](bool on) { icons.push_back(on); };
  m->ToggleSound([&](bool on) { answers.push_back(on); });
  EXPECT_FALSE(SoundManager::isSound);
  // The default of -1 tells a missing key apart from a stored 0.
  EXPECT_EQ(zen::Prefs::GetInt("isSound", -1), 1);
  m->ToggleSound([&](bool on) { answers.push_back(on); });
  EXPECT_TRUE(SoundManager::isSound);
  EXPECT_EQ(zen::Prefs::GetInt("isSound", -1), 0);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  EXPECT_EQ(icons, (std::vector<bool>{false, true}));
}

TEST_F(SoundTest, SwitchSurvivesARestart) {
  // The process id keeps test programs running at the same time out of each other's store.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zen_sound_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(zen::Prefs::Open(dir.string()));
  Manager()->ToggleSound(nullptr);
  zen::Prefs::Close();
  // A new run: the static starts over, the store is opened again, a new scene makes a manager.
  SoundManager::isSound = true;
  // FirstManagerKeepsTheInstance shows that a set instance is kept, so it has to be cleared for
  // the new manager to take over.
  SoundManager::Instance = nullptr;
  world = std::make_unique<zen::World>();
  // The assignment above builds the new world before it destroys the old one, so the new one is
  // made current explicitly afterwards.
  world->MakeCurrent();
  ASSERT_TRUE(zen::Prefs::Open(dir.string()));
  Manager();
  EXPECT_FALSE(SoundManager::isSound);
  zen::Prefs::Close();
  std::filesystem::remove_all(dir);
}

TEST_F(SoundTest, SoundOffSilencesEverythingButHaptics) {
  zen::Prefs::SetInt("isSound", 1);
  SoundManager* m = Manager();
  ASSERT_FALSE(SoundManager::isSound);
  m->PlaySound(m->button.get());
  zen::AudioSource* unit = Source("Unit");
  m->PlaySound(unit, zen::SynthClips::MeleeHit());
  EXPECT_FALSE(m->button->isPlaying());
  EXPECT_FALSE(unit->isPlaying());
  // A one-shot sound object stays silent and hands itself back.
  zen::GameObject* one = zen::GameObject::Create("OneShot");
  // Inactive while it is assembled, so Sound has its source and clip by the time it is switched
  // on.
  one->SetActive(false);
  one->AddComponent<Sound>()->source = one->AddComponent<zen::AudioSource>();
  one->GetComponent<zen::AudioSource>()->clip = zen::SynthClips::Coin();
  one->SetActive(true);
  Run(0.05f);
  EXPECT_FALSE(one->activeSelf());
  m->HapticLight();
  EXPECT_EQ(haptics().count(zen::HapticPulse::LightImpact), 1);
}

TEST_F(SoundTest, PlaySoundRestartsAtPitchOneAndSetsTheClip) {
  SoundManager* m = Manager();
  zen::AudioSource* unit = Source("Unit");
  // StopBG leaves a source at a lowered pitch, so playing it again has to restore 1 or it would
  // sound wrong or not at all.
  unit->pitch = 0.3f;
  m->PlaySound(unit, zen::SynthClips::ArrowHit());
  EXPECT_TRUE(unit->isPlaying());
  EXPECT_EQ(unit->pitch, 1.f);
  EXPECT_EQ(unit->clip, zen::SynthClips::ArrowHit());
  m->PlaySound(nullptr);  // a missing source does nothing
}

TEST_F(SoundTest, PerfectSequenceHoldsAtItsLastSound) {
  SoundManager* m = Manager();
  m->perfects = {Source("P1"), Source("P2")};
  // Four calls run past the end of a list of two; index must stop at 1, the last valid position.
  for (int i = 0; i < 4; ++i) m->PlayPerfectSound();
  EXPECT_EQ(m->index, 1);
  EXPECT_TRUE(m->perfects[1]->isPlaying());
  m->ResetSequence();
  EXPECT_EQ(m->index, 0);
}

TEST_F(SoundTest, StopBGFadesThePitchOutOverHalfASecondThenStops) {
  SoundManager* m = Manager();
  zen::AudioSource* music = Source("Music");
  // A looping clip does not end by itself, so the stop checked below must come from the fade.
  music->loop = true;
  music->Play();
  m->StopBG(nullptr);
  m->StopBG(music);
  Run(0.25f);
  // 15 frames are 0.25 s, half of the fade, so the pitch has dropped from 1 to about 0.5. One
  // frame changes it by about 0.033, which the tolerance covers.
  EXPECT_NEAR(music->pitch, 0.5f, 0.05f);
  EXPECT_TRUE(music->isPlaying());
  // 18 more frames make 0.55 s in total, just past the end of the fade.
  Run(0.3f);
  EXPECT_EQ(music->pitch, 0.f);
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(SoundTest, HapticPulsesAreRecordedInOrder) {
  SoundManager* m = Manager();
  m->HapticLight();
  m->HapticMedium();
  m->HapticHeavy();
  m->HapticFail();
  m->HapticSuccess();
  std::vector<zen::HapticPulse> got;
  for (auto& r : haptics().pulses()) got.push_back(r.pulse);
  EXPECT_EQ(got, (std::vector<zen::HapticPulse>{zen::HapticPulse::LightImpact, zen::HapticPulse::MediumImpact,
                                                zen::HapticPulse::HeavyImpact, zen::HapticPulse::Failure,
                                                zen::HapticPulse::Success}));
}

TEST_F(SoundTest, FirstManagerKeepsTheInstance) {
  SoundManager* first = Manager();
  Manager();
  EXPECT_EQ(SoundManager::Instance.get(), first);
}

}  // namespace
