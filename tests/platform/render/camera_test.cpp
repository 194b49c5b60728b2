/*
 * Checks that a camera's conversions between pixels, world points, rays and clip space agree with
 * one another, and which camera is picked as the main one. The fixture fixes the screen size, pose
 * and field of view, so expected values can be worked out by hand. Several tests feed the result
 * of ScreenToWorldPoint into another conversion, so a mistake there shows up in them too.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include "platform/render/screen.h"
#include "platform/scene/world.h"

namespace zen {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests hard-code values taken from this size, such as the centre pixel (270, 480), so
    // they must change with it.
    Screen::SetSize(540, 960);
    go = GameObject::Create("cam");
    go->transform().SetPosition({1, 5, -10});
    go->transform().SetRotation(Quat::Euler(30, 20, 0));
    cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(50);
  }
  World world;
  GameObject* go = nullptr;
  Camera* cam = nullptr;
};

TEST_F(CameraTest, ScreenCentreIsStraightAhead) {
  const Vec3 p = cam->ScreenToWorldPoint({270, 480, 10});
  ExpectNear(p, go->transform().position() + go->transform().forward() * 10);
}

TEST_F(CameraTest, ScreenOriginIsBottomLeft) {
  // Pixel (0, 0) lies to the camera's left and below its axis.
  const Vec3 p = cam->ScreenToWorldPoint({0, 0, 10});
  const Vec3 local = go->transform().InverseTransformPoint(p);
  EXPECT_LT(local.x, 0);
  EXPECT_LT(local.y, 0);
  // Screen z is depth along the camera's axis, not distance along the slanted ray, so a corner
  // pixel still comes back at local z 10. Its bottom edge lies 10 * tan(25) = 4.66 below the axis.
  EXPECT_NEAR(local.z, 10, 1e-3f);
  // The vertical field of view spans the screen height.
  EXPECT_NEAR(std::atan2(-local.y, local.z) * kRad2Deg, 25.f, 1e-2f);
}

TEST_F(CameraTest, WorldToScreenInvertsScreenToWorld) {
  for (Vec3 s : {Vec3(10, 20, 3), Vec3(500, 900, 40), Vec3(270, 100, 12.5f)}) {
    ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s)), s, 2e-2f);
  }
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(8);
  for (Vec3 s : {Vec3(10, 20, 3), Vec3(500, 900, 40)})
    ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s)), s, 2e-2f);
}

TEST_F(CameraTest, RayPassesThroughTheScreenPoint) {
  const Ray ray = cam->ScreenPointToRay(Vec2(100, 700));
  const Vec3 far = cam->ScreenToWorldPoint({100, 700, 30});
  const Vec3 toFar = (far - ray.origin).Normalized();
  // Both vectors have unit length, so this allows an angle of about 0.26 degrees.
  EXPECT_GT(Dot(toFar, ray.direction), 0.99999f);
  // It starts on the near plane.
  EXPECT_NEAR(Dot(ray.origin - go->transform().position(), go->transform().forward()), cam->nearClipPlane(),
              1e-4f);
}

TEST_F(CameraTest, ProjectionMatchesScreenMapping) {
  // The GL clip position of a world point must land on the pixel WorldToScreenPoint names.
  const Vec3 world = cam->ScreenToWorldPoint({123, 456, 20});
  // Dividing by w gives -1 to 1 across the screen: pixel 123 of 540 is -0.544, and -0.544 * 0.5 +
  // 0.5 = 0.228 of the width.
  Vec4 clip = cam->projectionMatrix() * (cam->worldToCameraMatrix() * Vec4(world, 1));
  EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * 540, 123, 0.05f);
  EXPECT_NEAR((clip.y / clip.w * 0.5f + 0.5f) * 960, 456, 0.05f);
  EXPECT_GT(clip.z / clip.w, -1);
  EXPECT_LT(clip.z / clip.w, 1);
}

TEST_F(CameraTest, MainIsTheTaggedEnabledCamera) {
  auto* other = GameObject::Create("other")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);  // none tagged: the first
  other->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), other);
  // An inactive camera loses its claim despite the tag, and drops out of the count.
  other->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), cam);
  EXPECT_EQ(Camera::allCamerasCount(), 1);
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace zen
