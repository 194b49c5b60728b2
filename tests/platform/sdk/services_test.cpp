// The desktop services: what they record for the automation state and what they honestly refuse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/prefs/event_log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/screen_capture.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/sdk/sdk.h"

namespace zen {
namespace {

// The service implementations, the clock and the log are static and outlive a test, so they are
// put back before it runs. Without the cleared log, Log::Contains could match a line written by an
// earlier test. The services are reset afterwards as well, so a replacement installed by a test
// does not leak into the next one.
class SdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sdk::ResetToDesktop();
    Time::Reset();
    Log::Clear();
  }
  void TearDown() override { Sdk::ResetToDesktop(); }
};

TEST_F(SdkTest, HapticsRecordEachPulseWithItsNameAndTime) {
  // A cast to a reference throws when the installed service is not the desktop one, so the test
  // fails here instead of reading recordings that do not exist.
  auto& h = dynamic_cast<DesktopHaptics&>(Sdk::haptics());
  h.Play(HapticPulse::LightImpact);
  // The clock is set by hand and no frame runs. The first pulse is therefore stamped 0 and the
  // second 2.5, which shows that the stamp is taken from unscaledTime at the moment of Play.
  Time::MutableState().unscaledTime = 2.5;
  h.Play(HapticPulse::Success);
  h.Play(HapticPulse::LightImpact);
  ASSERT_EQ(h.pulses().size(), 3u);
  EXPECT_EQ(ToString(h.pulses()[1].pulse), "Success");
  EXPECT_FLOAT_EQ(h.pulses()[0].time, 0.f);
  EXPECT_FLOAT_EQ(h.pulses()[1].time, 2.5f);
  EXPECT_EQ(h.count(HapticPulse::LightImpact), 2);
  EXPECT_EQ(h.count(HapticPulse::Failure), 0);
}

TEST_F(SdkTest, HapticsKeepTheLatestPulsesAndCountAll) {
  DesktopHaptics h;
  // The last of kCapacity + 10 pulses is Failure and the others are HeavyImpact, which makes
  // kCapacity + 9 heavy ones. That is more than the list may hold, so the counts cannot come from
  // counting the list. They have to be kept apart from it.
  for (size_t i = 0; i < DesktopHaptics::kCapacity + 10; ++i)
    h.Play(i + 1 == DesktopHaptics::kCapacity + 10 ? HapticPulse::Failure : HapticPulse::HeavyImpact);
  EXPECT_LE(h.pulses().size(), DesktopHaptics::kCapacity);
  // Finding Failure at the back shows that a full list gives up old pulses and still takes new
  // ones.
  EXPECT_EQ(h.pulses().back().pulse, HapticPulse::Failure);
  EXPECT_EQ(h.count(HapticPulse::HeavyImpact), int64_t(DesktopHaptics::kCapacity + 9));
}

TEST_F(SdkTest, PulseNamesAreDistinct) {
  // The enumerators are listed by hand, so a new pulse is covered only once it is added here.
  const HapticPulse all[] = {HapticPulse::LightImpact, HapticPulse::MediumImpact, HapticPulse::HeavyImpact,
                             HapticPulse::Failure, HapticPulse::Success};
  for (HapticPulse a : all) {
    for (HapticPulse b : all) {
      if (a == b) continue;
      EXPECT_NE(ToString(a), ToString(b));
    }
  }
}

TEST_F(SdkTest, MetricsKeepEventsWithOrderedParametersAndLogOneLine) {
  auto& m = dynamic_cast<DesktopMetricsSdk&>(Sdk::metrics());
  // The value types are spelled out because std::get later asks for exactly int64_t or
  // std::string, and it throws if the parameter holds another alternative.
  Sdk::metrics().LogEvent("level_start", {{"level_number", int64_t(3)},
                                          {"level_name", std::string("Forest")},
                                          {"level_random", false},
                                          {"level_count", int64_t(7)}});
  Sdk::metrics().Flush();
  ASSERT_EQ(m.events().size(), 1u);
  const MetricsEvent& e = m.events()[0];
  EXPECT_EQ(e.name, "level_start");
  ASSERT_EQ(e.params.size(), 4u);
  EXPECT_EQ(e.params[1].key, "level_name");
  EXPECT_EQ(std::get<std::string>(e.params[1].value), "Forest");
  EXPECT_EQ(std::get<int64_t>(e.params[3].value), 7);
  EXPECT_EQ(m.flushCount(), 1);
  // The log line keeps the order in which the parameters were given, puts quotes around strings
  // and leaves numbers and booleans bare.
  EXPECT_TRUE(Log::Contains(
      "metrics: level_start {level_number: 3, level_name: \"Forest\", level_random: false, level_count: 7}"));
}

TEST_F(SdkTest, SocialAnalyticsRecordsOnlyOnceInitialised) {
  Log::SetEcho(false);
  auto& s = dynamic_cast<DesktopSocialAnalyticsSdk&>(Sdk::socialAnalytics());
  // An event logged before Initialize is dropped and not queued, so it is missing from events()
  // even after the start.
  s.LogAppEvent("too_early");
  bool completed = false;
  // The callback reads isInitialized() itself, so `completed` becomes true only if the flag is
  // already set when the callback runs.
  s.Initialize([&] { completed = s.isInitialized(); });
  s.ActivateApp();
  s.LogAppEvent("game_start");
  EXPECT_TRUE(completed);
  EXPECT_EQ(s.events(), std::vector<std::string>{"game_start"});
  EXPECT_EQ(s.activations(), 1);
  EXPECT_TRUE(Log::Contains("social analytics: game_start"));
  Log::SetEcho(true);
}

TEST_F(SdkTest, DesktopSocialServiceSignsInLocallyAndKeepsScoresAndAchievements) {
  Log::SetEcho(false);
  Prefs::OpenInMemory();
  auto& s = dynamic_cast<DesktopPlatformSocial&>(Sdk::social());
  std::vector<bool> answers;
  auto record = [&](bool ok) { answers.push_back(ok); };
  // A refusal still answers through the callback, with false, so a caller is not left waiting.
  // This is the one false at the head of `answers`.
  s.ReportScore(50, "board", record);  // not signed in yet: refused
  EXPECT_FALSE(s.isAuthenticated());
  s.Authenticate(record);
  EXPECT_TRUE(s.isAuthenticated());
  s.ReportScore(120, "board", record);
  s.ReportScore(90, "board", record);
  s.ReportScore(300, "other", record);
  s.ReportProgress("ach_50", 100.0, record);
  // The lower progress answers true although the stored 100 percent stays as it was. Keeping the
  // better value counts as success.
  s.ReportProgress("ach_50", 40.0, record);  // never lowered
  EXPECT_EQ(answers, (std::vector<bool>{false, true, true, true, true, true, true}));
  // The 300 went to another board and must not show here. The two scores of this board are both
  // kept, highest first.
  auto top = LocalSocialRecords::Top("board", 10);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].score, 120);
  EXPECT_EQ(top[1].score, 90);
  auto ach = LocalSocialRecords::Achievements();
  ASSERT_EQ(ach.size(), 1u);
  EXPECT_EQ(ach[0].id, "ach_50");
  EXPECT_EQ(ach[0].percent, 100.0);
  EXPECT_FALSE(s.ShowLeaderboardUI()) << "no panel installed";
  int shown = 0;
  // The pre-increment makes the result true on every call, so one lambda counts the calls and also
  // reports that a panel was shown.
  s.showView = [&](DesktopPlatformSocial::View) { return ++shown > 0; };
  EXPECT_TRUE(s.ShowLeaderboardUI());
  EXPECT_TRUE(s.ShowAchievementsUI());
  EXPECT_EQ(shown, 2);
  Log::SetEcho(true);
}

TEST_F(SdkTest, DesktopShareSavesAUniquePictureAndGrantsPermissionsAtOnce) {
  Log::SetEcho(false);
  namespace fs = std::filesystem;
  // The process id keeps test processes that run side by side apart. Removing the folder first
  // clears leftovers of an earlier run with the same id, which would upset the file count below.
  fs::path dir = fs::temp_directory_path() / ("zen_share_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ::setenv("XDG_PICTURES_DIR", dir.c_str(), 1);
  // This switch is static and would carry over into later tests, so it is turned on again at the
  // end.
  DesktopShareService::openAfterSaving = false;
  ShareService& s = Sdk::share();
  const std::string perm = "android.permission.WRITE_EXTERNAL_STORAGE";
  std::vector<std::string> answers;
  s.permissionGranted.Add([&](const std::string& p) { answers.push_back("granted " + p); });
  s.permissionDeniedForever.Add([&](const std::string& p) { answers.push_back("forever " + p); });
  EXPECT_TRUE(s.isAvailable());
  EXPECT_TRUE(s.HasPermission(perm));
  s.RequestPermission(perm);
  // The answer is already there when RequestPermission returns, and no frame has to pass.
  EXPECT_EQ(answers, std::vector<std::string>{"granted " + perm});
  // Two by two pixels of three bytes each: red, green, blue and white.
  const uint8_t pixels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  std::string png = ScreenCapture::Base64Encode(ScreenCapture::EncodePng(2, 2, 3, pixels));
  ASSERT_TRUE(s.ShareImage("#ZentriloGame", "Hey!!", png));
  std::string first = s.lastSharedPath();
  ASSERT_TRUE(s.ShareImage("#ZentriloGame", "Hey!!", png));
  std::string second = s.lastSharedPath();
  EXPECT_NE(first, second) << "a second picture never overwrites the first";
  EXPECT_EQ(fs::path(first).parent_path(), dir);
  EXPECT_EQ(fs::file_size(first), ScreenCapture::EncodePng(2, 2, 3, pixels).size());
  EXPECT_FALSE(s.ShareImage("t", "m", "not base64!")) << "garbage is not written";
  // These nine bytes are valid base64 but no PNG, so they pass the decoding that stopped the
  // previous text and have to be refused for their content.
  EXPECT_FALSE(
      s.ShareImage("t", "m", ScreenCapture::Base64Encode(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9})));
  // The two refused pictures left no file behind, so just the two shared ones are counted.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  // Without the pictures folders the data directory takes the picture.
  ::setenv("XDG_PICTURES_DIR", "relative/not/allowed", 1);
  EXPECT_EQ(DesktopShareService::PicturesDir(dir.string() + "/data").substr(0, 1), "/");
  ::unsetenv("XDG_PICTURES_DIR");
  DesktopShareService::openAfterSaving = true;
  fs::remove_all(dir);
  Log::SetEcho(true);
}

TEST_F(SdkTest, ReplacingAnImplementationHandsBackTheOldOne) {
  struct CountingHaptics : Haptics {
    int played = 0;
    void Play(HapticPulse) override { ++played; }
  };
  auto mine = std::make_unique<CountingHaptics>();
  // The Sdk owns the object after the move, and this pointer only watches it. It may be read until
  // SetHaptics(nullptr) below, where the returned owner is discarded and the object is destroyed
  // with it.
  CountingHaptics* raw = mine.get();
  std::unique_ptr<Haptics> old = Sdk::SetHaptics(std::move(mine));
  EXPECT_NE(dynamic_cast<DesktopHaptics*>(old.get()), nullptr);
  Sdk::haptics().Play(HapticPulse::Success);
  EXPECT_EQ(raw->played, 1);
  // Passing null does not leave the slot empty: the desktop implementation comes back.
  Sdk::SetHaptics(nullptr);
  EXPECT_NE(dynamic_cast<DesktopHaptics*>(&Sdk::haptics()), nullptr);
}

}  // namespace
}  // namespace zen
