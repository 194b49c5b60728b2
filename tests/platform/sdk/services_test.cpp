// The desktop services: what they record for the automation state and what they honestly refuse.
#include <gtest/gtest.h>

#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/sdk/sdk.h"

namespace zen {
namespace {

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
  auto& h = dynamic_cast<DesktopHaptics&>(Sdk::haptics());
  h.Play(HapticPulse::LightImpact);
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
  for (size_t i = 0; i < DesktopHaptics::kCapacity + 10; ++i)
    h.Play(i + 1 == DesktopHaptics::kCapacity + 10 ? HapticPulse::Failure : HapticPulse::HeavyImpact);
  EXPECT_LE(h.pulses().size(), DesktopHaptics::kCapacity);
  EXPECT_EQ(h.pulses().back().pulse, HapticPulse::Failure);
  EXPECT_EQ(h.count(HapticPulse::HeavyImpact), int64_t(DesktopHaptics::kCapacity + 9));
}

TEST_F(SdkTest, PulseNamesAreDistinct) {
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
  EXPECT_TRUE(Log::Contains(
      "metrics: level_start {level_number: 3, level_name: \"Forest\", level_random: false, level_count: 7}"));
}

TEST_F(SdkTest, SocialAnalyticsRecordsOnlyOnceInitialised) {
  Log::SetEcho(false);
  auto& s = dynamic_cast<DesktopSocialAnalyticsSdk&>(Sdk::socialAnalytics());
  s.LogAppEvent("too_early");
  bool completed = false;
  s.Initialize([&] { completed = s.isInitialized(); });
  s.ActivateApp();
  s.LogAppEvent("game_start");
  EXPECT_TRUE(completed);
  EXPECT_EQ(s.events(), std::vector<std::string>{"game_start"});
  EXPECT_EQ(s.activations(), 1);
  EXPECT_TRUE(Log::Contains("social analytics: game_start"));
  Log::SetEcho(true);
}

TEST_F(SdkTest, DesktopSocialServiceIsNeverSignedIn) {
  Log::SetEcho(false);
  PlatformSocial& s = Sdk::social();
  int answers = 0;
  bool result = true;
  s.Authenticate([&](bool ok) {
    ++answers;
    result = ok;
  });
  s.ReportScore(120, "leaderboard", [&](bool ok) {
    ++answers;
    result = result || ok;
  });
  s.ReportProgress("achievement", 100.0, [&](bool ok) {
    ++answers;
    result = result || ok;
  });
  EXPECT_EQ(answers, 3);
  EXPECT_FALSE(result);
  EXPECT_FALSE(s.isAuthenticated());
  EXPECT_FALSE(s.ShowLeaderboardUI());
  EXPECT_FALSE(s.ShowAchievementsUI());
  Log::SetEcho(true);
}

TEST_F(SdkTest, DesktopShareIsNotAvailableAndPermissionsAreDeniedForever) {
  Log::SetEcho(false);
  ShareService& s = Sdk::share();
  const std::string perm = "android.permission.WRITE_EXTERNAL_STORAGE";
  std::vector<std::string> answers;
  s.permissionGranted.Add([&](const std::string& p) { answers.push_back("granted " + p); });
  s.permissionDeniedOnce.Add([&](const std::string& p) { answers.push_back("once " + p); });
  s.permissionDeniedForever.Add([&](const std::string& p) { answers.push_back("forever " + p); });
  EXPECT_FALSE(s.isAvailable());
  EXPECT_FALSE(s.HasPermission(perm));
  EXPECT_TRUE(s.IsPermissionDeniedForever(perm));
  s.RequestPermission(perm);
  EXPECT_EQ(answers, std::vector<std::string>{"forever " + perm});
  EXPECT_FALSE(s.ShareImage("#ZentriloGame", "Hey!!", "iVBORw0KGgo="));
  Log::SetEcho(true);
}

TEST_F(SdkTest, ReplacingAnImplementationHandsBackTheOldOne) {
  struct CountingHaptics : Haptics {
    int played = 0;
    void Play(HapticPulse) override { ++played; }
  };
  auto mine = std::make_unique<CountingHaptics>();
  CountingHaptics* raw = mine.get();
  std::unique_ptr<Haptics> old = Sdk::SetHaptics(std::move(mine));
  EXPECT_NE(dynamic_cast<DesktopHaptics*>(old.get()), nullptr);
  Sdk::haptics().Play(HapticPulse::Success);
  EXPECT_EQ(raw->played, 1);
  Sdk::SetHaptics(nullptr);
  EXPECT_NE(dynamic_cast<DesktopHaptics*>(&Sdk::haptics()), nullptr);
}

}  // namespace
}  // namespace zen
