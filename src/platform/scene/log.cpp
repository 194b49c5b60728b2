#include "platform/scene/log.h"

#include <cstdio>
#include <deque>

namespace zen {
namespace {
std::deque<LogLine>& Ring() {
  static std::deque<LogLine> ring;
  return ring;
}
bool g_echo = true;

void WriteV(LogLevel level, const char* fmt, va_list args) {
  char buf[1024];
  vsnprintf(buf, sizeof buf, fmt, args);
  Log::Write(level, buf);
}
}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& ring = Ring();
  if (ring.size() >= kCapacity) ring.pop_front();
  ring.push_back({level, std::string(text)});
  if (g_echo) std::fprintf(stderr, "[%s] %.*s\n", ToString(level), int(text.size()), text.data());
}

void Log::Infof(const char* fmt, ...) { va_list a; va_start(a, fmt); WriteV(LogLevel::Info, fmt, a); va_end(a); }
void Log::Warningf(const char* fmt, ...) { va_list a; va_start(a, fmt); WriteV(LogLevel::Warning, fmt, a); va_end(a); }
void Log::Errorf(const char* fmt, ...) { va_list a; va_start(a, fmt); WriteV(LogLevel::Error, fmt, a); va_end(a); }

std::vector<LogLine> Log::Lines() { return {Ring().begin(), Ring().end()}; }

bool Log::Contains(std::string_view needle) {
  for (auto& l : Ring())
    if (l.text.find(needle) != std::string::npos) return true;
  return false;
}

void Log::Clear() { Ring().clear(); }
void Log::SetEcho(bool echo) { g_echo = echo; }

}  // namespace zen
