// Cameras: perspective or orthographic views of the scene, drawn in order of `depth`.
// Screen coordinates are drawable pixels with the origin at the BOTTOM-LEFT corner and y up;
// a screen point's z is the distance in front of the camera along its forward axis.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace zen {

enum class CameraClearFlags : uint8_t {
  SolidColor,  // clear colour and depth to backgroundColor
  Depth,       // keep the colour of cameras drawn before, clear depth
  Nothing,
};

class Camera : public Component {
 public:
  Camera() = default;
  Camera(const Camera& o) = default;

  float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
  void SetFieldOfView(float deg);
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float n) { near_ = n; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float f) { far_ = f; }
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool o) { orthographic_ = o; }
  /// Half the view height in world units, for orthographic cameras.
  float orthographicSize() const { return orthoSize_; }
  void SetOrthographicSize(float s) { orthoSize_ = s; }
  Color backgroundColor() const { return background_; }
  void SetBackgroundColor(const Color& c) { background_ = c; }
  CameraClearFlags clearFlags() const { return clear_; }
  void SetClearFlags(CameraClearFlags f) { clear_ = f; }
  /// Cameras draw in ascending depth; later ones draw on top.
  float depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  /// Layers drawn by this camera (bit per layer).
  uint32_t cullingMask() const { return cullingMask_; }
  void SetCullingMask(uint32_t m) { cullingMask_ = m; }

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  /// View matrix: world to camera space (camera looks along +z, left-handed).
  Mat4 worldToCameraMatrix() const;
  /// Camera space to GL clip space.
  Mat4 projectionMatrix() const;

  /// Screen (x, y pixels from bottom-left, z = distance along forward) to world.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  /// World to screen (pixels from bottom-left; z = distance along forward, negative behind).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  /// Viewport (0..1 from bottom-left, z = distance) to world.
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  /// Ray from the near plane through the screen point (pixels from bottom-left).
  Ray ScreenPointToRay(const Vec3& screen) const;
  Ray ScreenPointToRay(const Vec2& screen) const { return ScreenPointToRay(Vec3(screen.x, screen.y, 0)); }
  Ray ViewportPointToRay(const Vec3& viewport) const;

  /// The enabled camera tagged "MainCamera" in the current world, else the first enabled one.
  static Camera* main();
  /// Enabled cameras of the current world, sorted by depth.
  static int allCamerasCount();

  void OnEnable() override;
  void OnDisable() override;

 private:
  float fieldOfView_ = 60.f;
  float near_ = 0.3f;
  float far_ = 1000.f;
  float orthoSize_ = 5.f;
  float depth_ = 0.f;
  Color background_ = Color::Hex(0x8ccff0);
  CameraClearFlags clear_ = CameraClearFlags::SolidColor;
  uint32_t cullingMask_ = 0xffffffffu;
  bool orthographic_ = false;
};

}  // namespace zen
