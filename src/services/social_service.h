// The platform's social service (sign-in, the leaderboard of best scores, achievements) and the
// sharing of a screenshot, with the small bridges around them: ShareAPI hands the picture to the
// share sheet, NativeActivity asks for runtime permissions, CNetwork probes the connection.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"

/// One per scene; most operations are static.
class SocialService : public zen::Behaviour {
 public:
  using Done = std::function<void(bool)>;
  static inline zen::Ref<SocialService> Instance;
  static constexpr const char* IS_LOGGED_IN = "CS_IS_LOGGED_IN";
  static constexpr const char* SHARE_TITLE = "#ZentriloGame";
  static constexpr const char* SHARE_MESSAGE = "Hey!! Download this awesome game now!! #ZentriloGame";
  static constexpr const char* NETWORK_PROBLEM = "THERE WAS A PROBLEM CONNECTING TO NETWORK!";
  static constexpr const char* PERMISSION_TEXT = "TO SHARE SCREENSHOT WE NEED READ AND WRITE PERMISSION!";

  /// Signs in at start and reports scores.
  bool isEnabled = true;
  /// Achievement id for a score value.
  std::map<int, std::string> ACHIEVEMENT_IDS;

  SocialService();
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static bool IsAlreadyLoggedIn();
  /// Stored inverted: 0 signed in (or never signed out), 1 signed out or failed.
  static void SetLoginStatus(bool loggedIn);
  static void LogOut() { SetLoginStatus(false); }
  static void Login(Done callback);
  static void SetScore(int score);
  static void ShowLeaderBoard();
  static void ShowAchievement();
  static void UnlockAchievement(const std::string& id);
  /// The achievement of the current score, if it has one.
  static void UnlockAchievement();
  static bool IsAchievementAlreadyUnlocked(const std::string& id);
  /// The share flow; the share button asks for the storage permission first.
  void Share(bool requestPermission);
  void Share(const std::string& title, const std::string& message);

  /// Where the last shared picture was saved (desktop), for the notice and the automation state.
  static inline std::string lastSharedPath;

 private:
  zen::Routine TakeScreenshot(std::string title, std::string message);
  void OnPermissionGranted(const std::string& p);
  void OnPermissionDeniedOnce(const std::string& p);
  void OnPermissionDeniedForever(const std::string& p);
  static void NetworkProblem();
};

/// Hands a picture to the native share sheet.
class ShareAPI {
 public:
  /// Encodes the RGB picture as PNG, then Base64, and shares it; false when nothing was shared.
  static bool ShareImage(const std::string& title, const std::string& message, int width, int height,
                         const std::vector<uint8_t>& rgb);
};

/// The bridge to the native permission calls; one for the whole run.
class NativeActivity : public zen::Behaviour {
 public:
  enum class AndroidPermission {
    ACCESS_COARSE_LOCATION,
    ACCESS_FINE_LOCATION,
    ADD_VOICEMAIL,
    BODY_SENSORS,
    CALL_PHONE,
    CAMERA,
    GET_ACCOUNTS,
    PROCESS_OUTGOING_CALLS,
    READ_CALENDAR,
    READ_CALL_LOG,
    READ_CONTACTS,
    READ_EXTERNAL_STORAGE,
    READ_PHONE_STATE,
    READ_SMS,
    RECEIVE_MMS,
    RECEIVE_SMS,
    RECEIVE_WAP_PUSH,
    RECORD_AUDIO,
    SEND_SMS,
    USE_SIP,
    WRITE_CALENDAR,
    WRITE_CALL_LOG,
    WRITE_CONTACTS,
    WRITE_EXTERNAL_STORAGE
  };
  using Permission = void(const std::string&);
  static inline zen::Ref<NativeActivity> Instance;
  static constexpr const char* PACKAGE = "zentrilo.nativeactivity";
  static inline zen::Event<Permission> OnPermissionGranted;
  static inline zen::Event<Permission> OnPermissionDeniedOnce;
  static inline zen::Event<Permission> OnPermissionDeniedForever;

  /// The first one names its object "NativeActivity" and survives scene loads; later ones remove
  /// their object.
  void Awake() override;
  void OnDestroy() override;
  static bool IsPermitted(AndroidPermission p);
  static bool IsPermissionDeniedForever(AndroidPermission p);
  static void RequestPremission(AndroidPermission p);
  /// "android.permission." and the member's name.
  static std::string GetPermissionString(AndroidPermission p);
  void _OnPermissionGranted(const std::string& p) { OnPermissionGranted.Invoke(p); }
  void _OnPermissionDeniedOnce(const std::string& p) { OnPermissionDeniedOnce.Invoke(p); }
  void _OnPermissionDeniedForever(const std::string& p) { OnPermissionDeniedForever.Invoke(p); }

 private:
  zen::Connection granted_, once_, forever_;
};

/// Achievements through a second channel; nothing to do here.
class AchievementAPI {
 public:
  static void UnlockAchievement(const std::string& achievementID, float progress) {
    (void)achievementID;
    (void)progress;
  }
};

/// Push notifications: declared for a later build; starting it does nothing.
class PushNotification : public zen::Behaviour {
 public:
  struct PostNVM {
    std::string buildId, userId, key, value, message;
  };
  static inline zen::Ref<PushNotification> Instance;
  std::string appId;
  bool enable = false;
  zen::Event<void()> OnNotificationRecieved;
  void Awake() override {
    if (!Instance) Instance = this;
  }
  void Init() {}
};

/// A connectivity probe.
class CNetwork {
 public:
  /// Whether a connection to the probe host opens (a short TCP connect; nothing is sent).
  static bool HasInternet();
  /// The probe host and port.
  static inline std::string probeHost = "www.google.com";
  static inline int probePort = 443;
};
