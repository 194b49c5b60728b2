/*
 * Decodes a base64 picture, checks that it looks like a PNG, and saves it under a new time-stamped
 * name in the pictures folder. Only a completely written file is recorded in lastPath_ and, if
 * wanted, handed to the current OpenUrl service.
 */
#include "platform/sdk/share_service.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/scene/log.h"
#include "platform/sdk/sdk.h"

namespace zen {
namespace {

namespace fs = std::filesystem;

// The error_code form reports an unreadable path as false instead of throwing; relative paths are
// refused.
bool IsDir(const std::string& p) {
  std::error_code ec;
  return !p.empty() && p[0] == '/' && fs::is_directory(p, ec);
}

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Each character adds six bits and a byte leaves once eight are there: "TQ==" gives 12 bits, so
// one byte 'M' with 4 bits left over. Whitespace and other foreign characters fail, and out may
// then hold a partial result.
bool Base64Decode(std::string_view text, std::string& out) {
  out.clear();
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = Sextet(c);
    if (v < 0) return false;
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((acc >> bits) & 0xff));
    }
  }
  return bits < 6;  // a lone sextet cannot end a valid encoding
}

std::string DesktopShareService::PicturesDir(const std::string& fallback) {
  if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && IsDir(x)) return x;
  if (const char* home = std::getenv("HOME"); home && IsDir(home)) {
    std::string p = std::string(home) + "/Pictures";
    if (IsDir(p)) return p;
  }
  return fallback;
}

bool DesktopShareService::ShareImage(std::string_view title, std::string_view, std::string_view pngBase64) {
  std::string png;
  // The size test must come before compare, which throws when its start lies past the end. An
  // empty input decodes successfully and is stopped here.
  if (!Base64Decode(pngBase64, png) || png.size() < 8 || png.compare(1, 3, "PNG") != 0) {
    Log::Warning("share: the picture is not a PNG; nothing shared");
    return false;
  }
  std::string dir = PicturesDir(fallbackDir);
  if (dir.empty()) {
    Log::Warning("share: no folder for pictures; nothing shared");
    return false;
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // A unique name: never overwrite an earlier picture (O_EXCL through the "x" mode).
  std::string path;
  FILE* f = nullptr;
  // The first try has no number, later ones add -1 to -999, so several pictures within one second
  // get separate names.
  for (int n = 0; n < 1000 && !f; ++n) {
    path = dir + "/zentrilo-" + stamp + (n ? "-" + std::to_string(n) : "") + ".png";
    f = std::fopen(path.c_str(), "wbx");
  }
  if (!f) {
    Log::Warningf("share: cannot write a picture in %s", dir.c_str());
    return false;
  }
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose stands first so that it runs even after a short write; it also reports data that could
  // not be flushed.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    Log::Warningf("share: writing %s failed", path.c_str());
    std::remove(path.c_str());
    return false;
  }
  lastPath_ = path;
  Log::Infof("share: '%.*s' saved as %s", int(title.size()), title.data(), path.c_str());
  // The picture is already saved, so a failure to open it does not change the result.
  if (openAfterSaving) Sdk::openUrl().OpenFile(path);
  return true;
}

// Nothing is asked on the desktop: the grant is raised before the call returns, so listeners must
// already be attached.
void DesktopShareService::RequestPermission(std::string_view permission) {
  permissionGranted.Invoke(std::string(permission));
}

}  // namespace zen
