/*
 * Turns the clock into text stamps kept in the settings store and reads them back to decide
 * whether enough hours have passed for an offer. HasElapsed ties the parts together: it fetches a
 * stamp, has GetTime parse it, and replaces an absent or unreadable one through SaveCurrentTime.
 * It never renews a readable stamp, so once the hours are over it keeps answering true until
 * SaveCurrentTime is called for that key.
 */
#include "economy/incentive_service.h"

#include <charconv>
#include <vector>

#include "economy/score_manager.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"

void IncentiveService::Awake() {
  if (!Instance) Instance = this;
}

// Only the holder clears the pointer, so destroying a second instance leaves the first in use.
void IncentiveService::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

std::time_t IncentiveService::Now() { return clock ? clock() : std::time(nullptr); }

std::string IncentiveService::FormatTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return std::to_string(tm.tm_year + 1900) + "_" + std::to_string(tm.tm_mon + 1) + "_" +
         std::to_string(tm.tm_mday) + "_" + std::to_string(tm.tm_hour) + "_" + std::to_string(tm.tm_min) +
         "_" + std::to_string(tm.tm_sec);
}

void IncentiveService::SaveCurrentTime(const std::string& key) {
  zen::Prefs::SetString(key, FormatTime(Now()));
}

std::optional<std::time_t> IncentiveService::GetTime(const std::string& timeString) {
  std::vector<int> v;
  const char* p = timeString.data();
  const char* end = p + timeString.size();
  // Reading stops after seven numbers, one more than a valid stamp has, so overlong text is
  // refused without parsing the rest.
  while (p < end && v.size() < 7) {
    int n = 0;
    auto [next, ec] = std::from_chars(p, end, n);
    if (ec != std::errc() || next == p) return std::nullopt;
    v.push_back(n);
    p = next;
    if (p == end) break;
    if (*p != '_') return std::nullopt;
    ++p;
    if (p == end) return std::nullopt;  // a trailing "_"
  }
  if (v.size() != 6 || p != end) return std::nullopt;
  const int lo[6] = {1970, 1, 1, 0, 0, 0}, hi[6] = {9999, 12, 31, 23, 59, 60};
  // Each field is checked on its own, so 2021_2_31 passes here and mktime carries it over to 3
  // March.
  for (int i = 0; i < 6; ++i)
    if (v[size_t(i)] < lo[i] || v[size_t(i)] > hi[i]) return std::nullopt;
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: 2021_3_7 becomes tm_year 121 and tm_mon 2.
  tm.tm_year = v[0] - 1900;
  tm.tm_mon = v[1] - 1;
  tm.tm_mday = v[2];
  tm.tm_hour = v[3];
  tm.tm_min = v[4];
  tm.tm_sec = v[5];
  tm.tm_isdst = -1;  // local time, whatever the season
  std::time_t t = std::mktime(&tm);
  if (t == std::time_t(-1)) return std::nullopt;
  return t;
}

bool IncentiveService::HasElapsed(const std::string& key, double hours) {
  std::string stored = zen::Prefs::GetString(key, "");
  std::optional<std::time_t> then = stored.empty() ? std::nullopt : GetTime(stored);
  if (!then) {
    if (!stored.empty())
      zen::Log::Warning("incentive: unreadable time stamp under " + key + "; the clock restarts");
    SaveCurrentTime(key);
    return false;
  }
  // With 6 hours asked, a stamp 21600 seconds old gives 6.0 and passes; 21599 seconds does not.
  double elapsedHours = std::difftime(Now(), *then) / 3600.0;
  return elapsedHours >= hours;
}

bool IncentiveService::IsToShowDailyOffer() const {
  return HasElapsed(DAILY_OFFER_TIME, MAX_HOURS_TO_SHOW_DAILY_OFFER);
}

bool IncentiveService::IsToShowRateOffer() const {
  return HasElapsed(DAILY_RATE_TIME, MAX_HOURS_TO_SHOW_DAILY_OFFER);
}

bool IncentiveService::IsToShowFirstTimeOffer() const { return zen::Prefs::GetInt(FIRST_TIME_OFFER, 0) == 0; }

void IncentiveService::SetFlagToFirstTimeOffer() { zen::Prefs::SetInt(FIRST_TIME_OFFER, 1); }

bool IncentiveService::IsLiked() { return zen::Prefs::GetInt(IS_LIKED, 0) == 1; }

void IncentiveService::SetLiked() { zen::Prefs::SetInt(IS_LIKED, 1); }

bool IncentiveService::IsToGiveStar() { return ScoreManager::score % 10 == 0; }

zen::Vec3 IncentiveService::GetInitPosition() {
  bool wasLeft = isLeft;
  isLeft = !isLeft;
  return {wasLeft ? 400.f : -400.f, 0, 0};
}
