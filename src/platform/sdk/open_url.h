// OpenUrl: opens a web or store link in the system's browser or store app, and the desktop
// implementation, which hands the link to xdg-open directly (never through a shell).
#pragma once

#include <string>
#include <string_view>

namespace zen {

class OpenUrl {
 public:
  virtual ~OpenUrl() = default;
  /// Opens `url`; false when it is refused or nothing could open it. Only http, https and market
  /// links with no spaces or control characters are accepted.
  virtual bool Open(std::string_view url) = 0;

  /// Opens a file of ours (a saved picture) with the system's opener; false when refused.
  virtual bool OpenFile(std::string_view absolutePath) { return false; }

  /// The check every implementation applies before opening anything.
  static bool IsAllowed(std::string_view url);
};

class DesktopOpenUrl : public OpenUrl {
 public:
  /// `searchPath` is where xdg-open is looked for (default: $PATH). With `waitForExit` the call waits
  /// for the opener and answers its exit status (tests); otherwise the opener runs detached.
  explicit DesktopOpenUrl(std::string searchPath = {}, bool waitForExit = false);
  bool Open(std::string_view url) override;
  /// Only an absolute path of an existing regular file without control characters.
  bool OpenFile(std::string_view absolutePath) override;

  /// The xdg-open program found on the search path, or empty.
  std::string FindOpener() const;

 private:
  /// Runs xdg-open with `arg` as its one argument (never through a shell).
  bool Spawn(const std::string& arg);
  std::string searchPath_;
  bool wait_;
};

}  // namespace zen
