// ShareService: the native share sheet (an image with a title and text) and the runtime
// permissions it may need, and the desktop implementation, which keeps the picture in the
// player's pictures folder and opens it.
#pragma once

#include <string>
#include <string_view>

#include "platform/scene/event.h"

namespace zen {

class ShareService {
 public:
  virtual ~ShareService() = default;
  /// Whether this platform can share at all.
  virtual bool isAvailable() const = 0;
  /// Hands a PNG (Base64) with its texts to the share sheet; false when nothing could be shared.
  virtual bool ShareImage(std::string_view title, std::string_view message, std::string_view pngBase64) = 0;
  /// Runtime permissions, by full name ("android.permission.WRITE_EXTERNAL_STORAGE").
  virtual bool HasPermission(std::string_view permission) const = 0;
  virtual bool IsPermissionDeniedForever(std::string_view permission) const = 0;
  /// Asks the player; the answer arrives as one of the events below, on the main thread.
  virtual void RequestPermission(std::string_view permission) = 0;
  /// Where the last shared picture was kept, when the platform keeps it as a file.
  virtual std::string lastSharedPath() const { return {}; }

  Event<void(const std::string&)> permissionGranted;
  Event<void(const std::string&)> permissionDeniedOnce;
  Event<void(const std::string&)> permissionDeniedForever;
};

/// The desktop's share sheet: the picture is saved as a PNG in the player's pictures folder
/// ($XDG_PICTURES_DIR, else ~/Pictures, else `fallbackDir`) under a unique name and then opened with
/// the system's opener. Every permission is granted at once: there are none to ask for.
class DesktopShareService : public ShareService {
 public:
  bool isAvailable() const override { return true; }
  bool ShareImage(std::string_view title, std::string_view message, std::string_view pngBase64) override;
  bool HasPermission(std::string_view) const override { return true; }
  bool IsPermissionDeniedForever(std::string_view) const override { return false; }
  /// Answers at once with permissionGranted.
  void RequestPermission(std::string_view permission) override;

  /// Where pictures go: $XDG_PICTURES_DIR, else $HOME/Pictures, else `fallbackDir` (the data dir).
  static std::string PicturesDir(const std::string& fallbackDir);
  /// The data directory, the last choice for pictures (set by the application).
  static inline std::string fallbackDir;
  /// Whether a saved picture is opened with the system's opener (headless runs switch it off).
  static inline bool openAfterSaving = true;
  /// The file the last share wrote, or empty.
  std::string lastSharedPath() const override { return lastPath_; }

 private:
  std::string lastPath_;
};

/// Standard Base64 (with or without padding) back to bytes; false on any other character.
bool Base64Decode(std::string_view text, std::string& out);

}  // namespace zen
