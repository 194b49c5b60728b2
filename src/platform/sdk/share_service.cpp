#include "platform/sdk/share_service.h"

#include "platform/scene/log.h"

namespace zen {

bool DesktopShareService::ShareImage(std::string_view title, std::string_view, std::string_view pngBase64) {
  Log::Infof("share: no share sheet on this platform; '%.*s' (%zu bytes of image) not shared",
             int(title.size()), title.data(), pngBase64.size());
  return false;
}

void DesktopShareService::RequestPermission(std::string_view permission) {
  permissionDeniedForever.Invoke(std::string(permission));
}

}  // namespace zen
