/*
 * Turns each event into three records: a bounded in-memory copy, a readable log line from ToString
 * and a stored JSON text from ToJson.
 */
#include "platform/sdk/metrics_sdk.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/prefs/event_log.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"

namespace zen {

std::string ToJson(const MetricsParams& params) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  // A repeated key keeps its first position but takes the last value, whereas ToString prints
  // both.
  for (const MetricsParam& p : params) std::visit([&](const auto& v) { j[p.key] = v; }, p.value);
  // The replace handler swaps invalid UTF-8 for a substitute character; the default one would
  // throw out of LogEvent.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ToString(const MetricsParams& params) {
  std::string s;
  for (const MetricsParam& p : params) {
    if (!s.empty()) s += ", ";
    s += p.key;
    s += ": ";
    if (auto* v = std::get_if<std::string>(&p.value))
      s += '"' + *v + '"';
    else if (auto* i = std::get_if<int64_t>(&p.value))
      s += std::to_string(*i);
    else if (auto* b = std::get_if<bool>(&p.value))
      s += *b ? "true" : "false";
    else {
      char buf[32];
      // %g keeps six significant digits, so 1234567.0 logs as 1.23457e+06; the JSON keeps the full
      // value.
      std::snprintf(buf, sizeof buf, "%g", std::get<double>(p.value));
      s += buf;
    }
  }
  return s;
}

void DesktopMetricsSdk::LogEvent(std::string_view name, const MetricsParams& params) {
  if (events_.size() == kCapacity) events_.erase(events_.begin(), events_.begin() + kCapacity / 2);
  events_.push_back({std::string(name), params, Time::unscaledTime()});
  Log::Infof("metrics: %.*s {%s}", int(name.size()), name.data(), ToString(params).c_str());
  EventLog::Append("metrics", std::string(name), ToJson(params));
}

}  // namespace zen
