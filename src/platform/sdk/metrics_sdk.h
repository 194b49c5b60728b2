// MetricsSdk: the analytics service that receives the game's progress events with parameters, and
// the desktop implementation, which records every event in the settings file's analytics table
// (durable when the call returns), keeps the recent ones in memory (for the automation state) and
// writes one developer log line per event. Nothing leaves the machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zen {

using MetricsValue = std::variant<std::string, int64_t, double, bool>;

struct MetricsParam {
  std::string key;
  MetricsValue value;
};

/// Parameters in the order they were added.
using MetricsParams = std::vector<MetricsParam>;

struct MetricsEvent {
  std::string name;
  MetricsParams params;
  float time;  // unscaled game seconds
};

/// A JSON object of the parameters, in their order.
std::string ToJson(const MetricsParams& params);
/// "key: value, key: value" with strings quoted.
std::string ToString(const MetricsParams& params);

class MetricsSdk {
 public:
  virtual ~MetricsSdk() = default;
  virtual void LogEvent(std::string_view name, const MetricsParams& params) = 0;
  /// Sends buffered events at once.
  virtual void Flush() = 0;
};

class DesktopMetricsSdk : public MetricsSdk {
 public:
  void LogEvent(std::string_view name, const MetricsParams& params) override;
  void Flush() override { ++flushCount_; }

  /// The most recent events, oldest first (at most kCapacity).
  const std::vector<MetricsEvent>& events() const { return events_; }
  int flushCount() const { return flushCount_; }
  void Clear() {
    events_.clear();
    flushCount_ = 0;
  }

  static constexpr size_t kCapacity = 4096;

 private:
  std::vector<MetricsEvent> events_;
  int flushCount_ = 0;
};

}  // namespace zen
