/*
 * Connects the game to the platform's sign-in, leaderboard, achievements and image sharing. Login
 * saves its outcome, which decides whether the next Start signs in by itself, and the leaderboard
 * and achievement screens go through it when the player is not signed in. Sharing can take two
 * passes: Share asks NativeActivity for the storage permission and returns, and the permission
 * events later call it again to take and send the screenshot. NativeActivity survives scene
 * changes, while SocialService subscribes to its events in Start and must unsubscribe in
 * OnDestroy.
 */
#include "services/social_service.h"

#include "core/constant.h"
#include "economy/score_manager.h"
#include "platform/prefs/prefs.h"
#include "platform/render/screen_capture.h"
#include "platform/scene/log.h"
#include "platform/scene/routine.h"
#include "platform/scene/world.h"
#include "platform/sdk/network.h"
#include "platform/sdk/sdk.h"
#include "ui/incentive_pop_up.h"
#include "ui/pop_up.h"

namespace {

// GetPermissionString indexes this table with the numeric value of AndroidPermission, so the
// entries must stay in the order of that enum. Inserting or moving one here alone would request a
// different permission.
const char* kPermissionNames[] = {"ACCESS_COARSE_LOCATION",
                                  "ACCESS_FINE_LOCATION",
                                  "ADD_VOICEMAIL",
                                  "BODY_SENSORS",
                                  "CALL_PHONE",
                                  "CAMERA",
                                  "GET_ACCOUNTS",
                                  "PROCESS_OUTGOING_CALLS",
                                  "READ_CALENDAR",
                                  "READ_CALL_LOG",
                                  "READ_CONTACTS",
                                  "READ_EXTERNAL_STORAGE",
                                  "READ_PHONE_STATE",
                                  "READ_SMS",
                                  "RECEIVE_MMS",
                                  "RECEIVE_SMS",
                                  "RECEIVE_WAP_PUSH",
                                  "RECORD_AUDIO",
                                  "SEND_SMS",
                                  "USE_SIP",
                                  "WRITE_CALENDAR",
                                  "WRITE_CALL_LOG",
                                  "WRITE_CONTACTS",
                                  "WRITE_EXTERNAL_STORAGE"};

constexpr auto kStorage = NativeActivity::AndroidPermission::WRITE_EXTERNAL_STORAGE;

}  // namespace

// The keys are scores that UnlockAchievement looks up by exact match.
SocialService::SocialService()
    : ACHIEVEMENT_IDS{{5, "ach_score_5"},      {50, "ach_score_50"},   {75, "ach_score_75"},
                      {100, "ach_score_100"},  {200, "ach_score_200"}, {500, "ach_score_500"},
                      {1000, "ach_score_1000"}} {}

void SocialService::Awake() {
  if (!Instance) Instance = this;
}

// The static permission events can outlive this scene's service, so its handlers are removed here;
// otherwise they would still point at a destroyed object.
void SocialService::OnDestroy() {
  NativeActivity::OnPermissionGranted.Remove(this, &SocialService::OnPermissionGranted);
  NativeActivity::OnPermissionDeniedOnce.Remove(this, &SocialService::OnPermissionDeniedOnce);
  NativeActivity::OnPermissionDeniedForever.Remove(this, &SocialService::OnPermissionDeniedForever);
  if (Instance.get() == this) Instance = nullptr;
}

void SocialService::Start() {
  if (isEnabled && IsAlreadyLoggedIn()) Login([](bool) {});
  NativeActivity::OnPermissionGranted.Add(this, &SocialService::OnPermissionGranted);
  NativeActivity::OnPermissionDeniedOnce.Add(this, &SocialService::OnPermissionDeniedOnce);
  NativeActivity::OnPermissionDeniedForever.Add(this, &SocialService::OnPermissionDeniedForever);
}

// The stored value is inverted: 0 means signed in and 1 means not. A missing key reads as 0, so a
// first launch also tries to sign in. After a failed attempt 1 is stored, and Start stays quiet
// until a later Login succeeds.
bool SocialService::IsAlreadyLoggedIn() { return zen::Prefs::GetInt(IS_LOGGED_IN, 0) == 0; }

void SocialService::SetLoginStatus(bool loggedIn) { zen::Prefs::SetInt(IS_LOGGED_IN, loggedIn ? 0 : 1); }

// A player who is already signed in gets the callback at once, and nothing is saved or sent.
// Otherwise the status is saved first, the callback runs next and the best score follows. The
// callback is captured by copy because authentication may finish after this call has returned.
void SocialService::Login(Done callback) {
  zen::PlatformSocial& social = zen::Sdk::social();
  if (social.isAuthenticated()) {
    if (callback) callback(true);
    return;
  }
  social.Authenticate([callback](bool ok) {
    SetLoginStatus(ok);
    if (callback) callback(ok);
    // The best score goes to the board; before any victory there is none to report.
    ScoreManager* s = ScoreManager::Instance.get();
    if (ok && s && s->GetBestScore() > 0) SetScore(s->GetBestScore());
  });
}

// A score is dropped, not queued, when the service is absent, disabled or not signed in. Login
// makes up for this by sending the best score after a successful sign-in.
void SocialService::SetScore(int score) {
  SocialService* s = Instance.get();
  zen::PlatformSocial& social = zen::Sdk::social();
  if (!s || !s->isEnabled || !social.isAuthenticated()) return;
  social.ReportScore(int64_t(score), CONSTANT::LEADERBOARD_ID);
}

void SocialService::NetworkProblem() {
  if (PopUp* p = PopUp::Instance.get()) p->Open("", NETWORK_PROBLEM, "", "OK", false, nullptr, nullptr);
}

// Signs in first when needed and opens the board from the login callback, so the screen may appear
// some time after this returns. A failed sign-in shows the network message instead.
void SocialService::ShowLeaderBoard() {
  zen::PlatformSocial& social = zen::Sdk::social();
  if (social.isAuthenticated()) {
    social.ShowLeaderboardUI();
    return;
  }
  Login([](bool ok) {
    if (ok)
      zen::Sdk::social().ShowLeaderboardUI();
    else
      NetworkProblem();
  });
}

void SocialService::ShowAchievement() {
  zen::PlatformSocial& social = zen::Sdk::social();
  if (social.isAuthenticated()) {
    social.ShowAchievementsUI();
    return;
  }
  Login([](bool ok) {
    if (ok)
      zen::Sdk::social().ShowAchievementsUI();
    else
      NetworkProblem();
  });
}

// Progress is a percentage, so 100 completes the achievement in one report. Without a sign-in the
// unlock is dropped.
void SocialService::UnlockAchievement(const std::string& id) {
  zen::PlatformSocial& social = zen::Sdk::social();
  if (social.isAuthenticated()) social.ReportProgress(id, 100.0);
}

// Only an exact score matches: at 50 it unlocks "ach_score_50", at 51 it finds nothing. It
// therefore has to be called while the score stands at the threshold.
void SocialService::UnlockAchievement() {
  SocialService* s = Instance.get();
  if (!s) return;
  auto it = s->ACHIEVEMENT_IDS.find(ScoreManager::score);
  if (it != s->ACHIEVEMENT_IDS.end()) UnlockAchievement(it->second);
}

bool SocialService::IsAchievementAlreadyUnlocked(const std::string& id) {
  return zen::Prefs::GetInt(id, 0) == 1;
}

// When the permission is still needed, this call only sends the request and shares nothing itself.
// The answer arrives as a permission event, whose handler carries on.
void SocialService::Share(bool requestPermission) {
  if (!requestPermission || NativeActivity::IsPermitted(kStorage)) {
    Share(SHARE_TITLE, SHARE_MESSAGE);
    return;
  }
  NativeActivity::RequestPremission(kStorage);
}

void SocialService::Share(const std::string& title, const std::string& message) {
  StartCoroutine(TakeScreenshot(title, message));
}

// The strings are taken by value because the coroutine continues after its caller has returned,
// when references to the caller's text could dangle.
zen::Routine SocialService::TakeScreenshot(std::string title, std::string message) {
  // Waiting for the end of the frame lets the capture see the finished picture, not a half-drawn
  // one.
  co_await zen::WaitForEndOfFrame{};
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  if (!zen::ScreenCapture::CaptureRGB(w, h, rgb)) co_return;
  if (!ShareAPI::ShareImage(title, message, w, h, rgb)) co_return;
  // The popup appears only when the share service names a path, which is then shown to the player.
  lastSharedPath = zen::Sdk::share().lastSharedPath();
  if (!lastSharedPath.empty())
    if (IncentivePopUp* p = IncentivePopUp::Instance.get())
      p->Open("SAVED!", lastSharedPath, "OK", false, nullptr);
}

// Passes false so that sharing goes ahead without another permission check.
void SocialService::OnPermissionGranted(const std::string&) { Share(false); }

// The first button goes through Share(true), which asks for the permission again; the second
// shares without it. The popup may still be open when this service is destroyed, so both callbacks
// hold a Ref and test it before use.
void SocialService::OnPermissionDeniedOnce(const std::string&) {
  PopUp* p = PopUp::Instance.get();
  if (!p) return;
  zen::Ref<SocialService> self(this);
  p->Open(
      "", PERMISSION_TEXT, "ACCEPT", "SHARE ANYWAY", false,
      [self](bool) {
        if (self) self->Share(true);
      },
      [self](bool) {
        if (self) self->Share(false);
      });
}

// Asking again would be pointless after a permanent refusal, so the share goes ahead without the
// permission.
void SocialService::OnPermissionDeniedForever(const std::string&) { Share(false); }

// The pixels carry three channels, red, green and blue, with no alpha. The PNG is passed on as
// Base64 text, and an empty encoding result ends the share with false.
bool ShareAPI::ShareImage(const std::string& title, const std::string& message, int width, int height,
                          const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> png = zen::ScreenCapture::EncodePng(width, height, 3, rgb.data());
  if (png.empty()) return false;
  return zen::Sdk::share().ShareImage(title, message, zen::ScreenCapture::Base64Encode(png));
}

// The first instance stays for the whole run. A later one, such as a copy in a reloaded scene,
// destroys its object and returns before subscribing, so each permission result is handled once.
void NativeActivity::Awake() {
  if (Instance && Instance.get() != this) {
    zen::Destroy(&gameObject());
    return;
  }
  Instance = this;
  gameObject().SetName("NativeActivity");
  zen::World::Get().DontDestroyOnLoad(&gameObject());
  zen::ShareService& share = zen::Sdk::share();
  // The handlers hold a Ref, not a bare pointer, so a result that arrives after destruction is
  // ignored.
  zen::Ref<NativeActivity> self(this);
  granted_ = share.permissionGranted.Add([self](const std::string& p) {
    if (self) self->_OnPermissionGranted(p);
  });
  once_ = share.permissionDeniedOnce.Add([self](const std::string& p) {
    if (self) self->_OnPermissionDeniedOnce(p);
  });
  forever_ = share.permissionDeniedForever.Add([self](const std::string& p) {
    if (self) self->_OnPermissionDeniedForever(p);
  });
}

void NativeActivity::OnDestroy() {
  // A duplicate never subscribed and does not own Instance. Without this return, its destruction
  // would clear the pointer to the surviving object.
  if (Instance.get() != this) return;
  zen::ShareService& share = zen::Sdk::share();
  share.permissionGranted.Remove(granted_);
  share.permissionDeniedOnce.Remove(once_);
  share.permissionDeniedForever.Remove(forever_);
  Instance = nullptr;
}

// Entry 5 of the table, for example, gives "android.permission.CAMERA". The value must lie within
// the table, as the index is not checked.
std::string NativeActivity::GetPermissionString(AndroidPermission p) {
  return std::string("android.permission.") + kPermissionNames[int(p)];
}

bool NativeActivity::IsPermitted(AndroidPermission p) {
  return zen::Sdk::share().HasPermission(GetPermissionString(p));
}

bool NativeActivity::IsPermissionDeniedForever(AndroidPermission p) {
  return zen::Sdk::share().IsPermissionDeniedForever(GetPermissionString(p));
}

// Returns no answer; the outcome comes through the three permission events that Awake subscribes
// to.
void NativeActivity::RequestPremission(AndroidPermission p) {
  zen::Sdk::share().RequestPermission(GetPermissionString(p));
}

// Tests one configured host and port, so the answer depends on that host as well as on the
// device's own network.
bool CNetwork::HasInternet() { return zen::CanConnect(probeHost.c_str(), probePort, 1500); }
