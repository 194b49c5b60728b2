/*
 * Checks a link or file path, finds xdg-open on the search path and starts it in a child process.
 * Open and OpenFile apply different checks but both end in Spawn. A pipe carries an exec failure
 * back to the parent, so a missing or unrunnable program is told apart from one that started.
 * Unless wait_ is set, success means only that the opener was started.
 */
#include "platform/sdk/open_url.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/scene/log.h"

namespace zen {

namespace {

// Folds ASCII capitals in s only, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool OpenUrl::IsAllowed(std::string_view url) {
  if (url.size() > 4096) return false;
  size_t rest = 0;
  for (std::string_view scheme : {"http://", "https://", "market://"})
    if (StartsWithNoCase(url, scheme)) rest = scheme.size();
  if (rest == 0 || rest == url.size()) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f) return false;  // spaces, controls and raw non-ASCII must be escaped
  return true;
}

DesktopOpenUrl::DesktopOpenUrl(std::string searchPath, bool waitForExit)
    : searchPath_(std::move(searchPath)), wait_(waitForExit) {}

std::string DesktopOpenUrl::FindOpener() const {
  std::string path = searchPath_;
  if (path.empty())
    if (const char* p = std::getenv("PATH")) path = p;
  size_t start = 0;
  // The <= lets the last entry end the loop: for "/a:/b" (size 5) start goes 0, 3, 6. The first
  // executable regular file wins.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;  // an empty entry would mean the working directory: never trust it
    std::string candidate = dir + "/xdg-open";
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

bool DesktopOpenUrl::Open(std::string_view url) {
  if (!IsAllowed(url)) {
    Log::Warningf("open-url: refused '%.*s' (only http, https and market links)",
                  int(std::min<size_t>(url.size(), 200)), url.data());
    return false;
  }
  return Spawn(std::string(url));
}

bool DesktopOpenUrl::OpenFile(std::string_view absolutePath) {
  std::string path(absolutePath);
  struct stat st;
  // The leading slash also keeps the opener from reading the path as an option. Bytes above 0x7f
  // pass here, unlike in IsAllowed, so UTF-8 file names work.
  bool plain = !path.empty() && path[0] == '/' && path.size() < 4096;
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f) plain = false;
  if (!plain || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    Log::Warningf("open-url: refused to open '%s' (not an existing file by absolute path)",
                  path.substr(0, 200).c_str());
    return false;
  }
  return Spawn(path);
}

bool DesktopOpenUrl::Spawn(const std::string& arg) {
  const std::string opener = FindOpener();
  if (opener.empty()) {
    Log::Warning("open-url: xdg-open not found; links cannot be opened here");
    return false;
  }
  // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
  std::string link(arg);
  char name[] = "xdg-open";
  char* argv[] = {name, link.data(), nullptr};
  int fds[2];
  // Close-on-exec is what signals success: a working execv closes the write end and the parent
  // reads end of file, while a failed one leaves it open for the errno.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    Log::Warningf("open-url: pipe failed: %s", std::strerror(errno));
    return false;
  }
  const bool detach = !wait_;
  pid_t pid = fork();
  if (pid < 0) {
    Log::Warningf("open-url: fork failed: %s", std::strerror(errno));
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    if (detach) {  // a grandchild, so the opener is never left a zombie of ours
      setsid();
      pid_t g = fork();
      // The middle child leaves at once, so the parent's waitpid returns quickly; the grandchild
      // keeps the write end and goes on to execv.
      if (g != 0) _exit(g < 0 ? 127 : 0);
    }
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (null > 2) close(null);
    }
    execv(opener.c_str(), argv);  // an argument vector: the link is never seen by a shell
    int e = errno;
    ssize_t ignored = write(fds[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  // The parent's own copy must go first, or the read below would never see end of file.
  close(fds[1]);
  int execError = 0;
  ssize_t n;
  do n = read(fds[0], &execError, sizeof execError);
  while (n < 0 && errno == EINTR);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (n > 0) {
    Log::Warningf("open-url: cannot run %s: %s", opener.c_str(), std::strerror(execError));
    return false;
  }
  // With wait_ this is the opener's exit status; detached it is the middle child's, nonzero only
  // when the second fork failed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Log::Warningf("open-url: %s failed for '%s'", opener.c_str(), link.c_str());
    return false;
  }
  return true;
}

}  // namespace zen
