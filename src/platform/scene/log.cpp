#include "platform/scene/log.h"

#include <cstdio>
#include <vector>

namespace zen {
namespace {
// A circle of kCapacity lines whose strings keep their buffers, all made at the start with room
// for a usual line: writing a line allocates nothing unless it is longer than kLineRoom.
constexpr size_t kLineRoom = 160;
struct Ring {
  std::vector<LogLine> lines;
  size_t first = 0, count = 0;

  Ring() : lines(Log::kCapacity) {
    for (LogLine& l : lines) l.text.reserve(kLineRoom);
  }

  LogLine& Next() {
    if (count == lines.size()) {  // full: the oldest line makes room
      LogLine& l = lines[first];
      first = (first + 1) % lines.size();
      return l;
    }
    ++count;
    return lines[(first + count - 1) % lines.size()];
  }
  template <class F>
  void ForEach(F&& f) const {
    for (size_t i = 0; i < count; ++i) f(lines[(first + i) % lines.size()]);
  }
};

Ring& TheRing() {
  static Ring ring;
  return ring;
}
bool g_echo = true;
LogLevel g_echoLevel = LogLevel::Warning;

void WriteV(LogLevel level, const char* fmt, va_list args) {
  char buf[1024];
  vsnprintf(buf, sizeof buf, fmt, args);
  Log::Write(level, buf);
}
}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogLine& line = TheRing().Next();
  line.level = level;
  line.text.assign(text);
  if (Echoes(level)) std::fprintf(stderr, "[%s] %.*s\n", ToString(level), int(text.size()), text.data());
}

void Log::Infof(const char* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  WriteV(LogLevel::Info, fmt, a);
  va_end(a);
}
void Log::Warningf(const char* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  WriteV(LogLevel::Warning, fmt, a);
  va_end(a);
}
void Log::Errorf(const char* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  WriteV(LogLevel::Error, fmt, a);
  va_end(a);
}

std::vector<LogLine> Log::Lines() {
  std::vector<LogLine> out;
  out.reserve(TheRing().count);
  TheRing().ForEach([&](const LogLine& l) { out.push_back(l); });
  return out;
}

bool Log::Contains(std::string_view needle) {
  bool found = false;
  TheRing().ForEach([&](const LogLine& l) { found = found || l.text.find(needle) != std::string::npos; });
  return found;
}

void Log::Clear() {
  // The lines keep their buffers for the next round.
  TheRing().first = TheRing().count = 0;
}
void Log::SetEcho(bool echo) { g_echo = echo; }
void Log::SetEchoLevel(LogLevel lowest) { g_echoLevel = lowest; }
LogLevel Log::EchoLevel() { return g_echoLevel; }
bool Log::Echoes(LogLevel level) { return g_echo && int(level) >= int(g_echoLevel); }

}  // namespace zen
