// Developer log lines: kept in a ring that tests and the automation state read, and echoed to stderr
// from a chosen level up (warnings and errors by default, every line with --verbose).
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace zen {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  /// printf-style variants.
  static void Infof(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void Warningf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void Errorf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void Write(LogLevel level, std::string_view text);

  /// The most recent lines, oldest first (at most kCapacity).
  static std::vector<LogLine> Lines();
  /// True when a kept line contains `needle`.
  static bool Contains(std::string_view needle);
  static void Clear();
  /// Stops echoing to stderr (the ring still records); tests that expect errors use it.
  static void SetEcho(bool echo);
  /// The lowest level echoed to stderr (default Warning: a player's terminal shows only what went
  /// wrong, not the lines that fill a battle). The ring keeps every level regardless.
  static void SetEchoLevel(LogLevel lowest);
  static LogLevel EchoLevel();
  /// Whether a line of `level` written now reaches stderr.
  static bool Echoes(LogLevel level);

  static constexpr size_t kCapacity = 512;
};

const char* ToString(LogLevel level);

}  // namespace zen
