// ShareService: the native share sheet (an image with a title and text) and the runtime
// permissions it may need, and the desktop implementation: there is no share sheet and no
// runtime permission to grant, so sharing reports it is not available and writes nothing.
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

  Event<void(const std::string&)> permissionGranted;
  Event<void(const std::string&)> permissionDeniedOnce;
  Event<void(const std::string&)> permissionDeniedForever;
};

class DesktopShareService : public ShareService {
 public:
  bool isAvailable() const override { return false; }
  bool ShareImage(std::string_view title, std::string_view message, std::string_view pngBase64) override;
  bool HasPermission(std::string_view) const override { return false; }
  bool IsPermissionDeniedForever(std::string_view) const override { return true; }
  /// Answers at once with permissionDeniedForever: nothing here can grant it.
  void RequestPermission(std::string_view permission) override;
};

}  // namespace zen
