// SocialAnalyticsSdk: the social network's app-event channel (bare event names), and the desktop
// implementation: a local event log that initialises at once, records every event in the settings
// file's analytics table, keeps the recent ones in memory and writes one developer log line per event.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zen {

class SocialAnalyticsSdk {
 public:
  virtual ~SocialAnalyticsSdk() = default;
  virtual bool isInitialized() const = 0;
  /// Initialises; `onComplete` runs on the main thread when done (check isInitialized there).
  /// `onHidden` is told when the app is hidden (true) or shown again (false).
  virtual void Initialize(std::function<void()> onComplete, std::function<void(bool)> onHidden = {}) = 0;
  /// Reports the app as activated (a session start).
  virtual void ActivateApp() = 0;
  /// An app event with no value and no parameters.
  virtual void LogAppEvent(std::string_view name) = 0;
};

class DesktopSocialAnalyticsSdk : public SocialAnalyticsSdk {
 public:
  bool isInitialized() const override { return initialized_; }
  void Initialize(std::function<void()> onComplete, std::function<void(bool)> onHidden = {}) override;
  void ActivateApp() override { ++activations_; }
  void LogAppEvent(std::string_view name) override;

  /// The most recent event names, oldest first (at most kCapacity).
  const std::vector<std::string>& events() const { return events_; }
  int activations() const { return activations_; }
  void Clear() {
    events_.clear();
    activations_ = 0;
  }

  static constexpr size_t kCapacity = 4096;

 private:
  std::vector<std::string> events_;
  int activations_ = 0;
  bool initialized_ = false;
};

}  // namespace zen
