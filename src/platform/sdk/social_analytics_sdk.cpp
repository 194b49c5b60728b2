/*
 * Keeps event names in memory up to a limit, and also writes them to the developer log and the
 * event log; names sent before Initialize are dropped with a warning.
 */
#include "platform/sdk/social_analytics_sdk.h"

#include "platform/prefs/event_log.h"
#include "platform/scene/log.h"

namespace zen {

void DesktopSocialAnalyticsSdk::Initialize(std::function<void()> onComplete,
                                           std::function<void(bool)> onHidden) {
  // Set before the callback, so onComplete may log events itself.
  initialized_ = true;
  if (onComplete) onComplete();
}

void DesktopSocialAnalyticsSdk::LogAppEvent(std::string_view name) {
  if (!initialized_) {
    Log::Warningf("social analytics: event '%.*s' before initialisation", int(name.size()), name.data());
    return;
  }
  // A full list loses its oldest 2048 names at once.
  if (events_.size() == kCapacity) events_.erase(events_.begin(), events_.begin() + kCapacity / 2);
  events_.emplace_back(name);
  Log::Infof("social analytics: %.*s", int(name.size()), name.data());
  EventLog::Append("social", std::string(name), "{}");
}

}  // namespace zen
