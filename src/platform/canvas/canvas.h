// The root of a UI: lays its hierarchy out in screen pixels, scaled from a reference resolution,
// and is drawn as one list of quads in hierarchy order; canvases stack by sortOrder.
// Camera mode lays out like overlay mode (screen pixels) and records the camera it belongs to.
#pragma once

#include <string>

#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {

class RectTransform;

enum class CanvasRenderMode : uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class ScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Behaviour {
 public:
  /// Creates an active root object with a RectTransform and a Canvas (reference 720 x 1280).
  static Canvas* Create(std::string name, Transform* parent = nullptr);

  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  /// The camera of camera mode (none: drawn as overlay).
  Ref<Camera> worldCamera;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  /// The layout size the UI was designed for.
  Vec2 referenceResolution{720, 1280};
  /// 0 matches the screen width, 1 the height, between: a blend in log space.
  float matchWidthOrHeight = 0;
  /// Scale of ConstantPixelSize.
  float constantScaleFactor = 1;
  /// Higher draws later (on top) and is hit first.
  int sortOrder = 0;

  /// Screen pixels per canvas unit, for the current screen size.
  float scaleFactor() const;
  /// Size of the root rectangle in canvas units (screen size / scaleFactor).
  Vec2 rootSize() const;
  /// A canvas with no enabled canvas above it; nested canvases draw as part of their root.
  bool isRootCanvas() const { return root_; }

  /// Sizes and places the root rectangle for the current screen (done each frame by CanvasSystem).
  void ApplyRootLayout();

  void OnEnable() override;
  void OnDisable() override;

  /// Enable order, for stable stacking of canvases with equal sortOrder.
  uint64_t enableSerial() const { return serial_; }

 private:
  bool root_ = false;
  uint64_t serial_ = 0;
};

}  // namespace zen
