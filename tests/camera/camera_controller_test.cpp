// The battle camera: the swing into the battle position, the follow of the rearmost own unit,
// the stop at the end of the battle, the colour and the spectator swap.
#include "battle/battle_fixture.h"
#include "camera/virtual_joystick.h"

namespace battle_test {
namespace {

// Compares axis by axis, so eps bounds each component and not the distance between the points. An
// eps of 0 asks for exact equality.
void ExpectNear(const zen::Vec3& a, const zen::Vec3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Gives the tests the two transforms that move separately: the rig, checked by its world position,
// follows the units, while the camera inside it swings to its battle place and is checked by its
// local position.
class CameraRigTest : public BattleFixture {
 protected:
  // The base fixture is constructed first, so CameraRig() can use it, and the controller exists
  // before a test adds its units.
  CameraRigTest() : cam(CameraRig()) {}
  zen::Transform& rig() { return *cam->mainCamParent; }
  zen::Transform& camera() { return cam->mainCamera->transform(); }
  Cam::CameraController* cam;
};

TEST_F(CameraRigTest, BeforeTheBattleTheRigStaysInItsDrawingPose) {
  // The unit at z -8 would draw the rig backwards in battle; with StartBattle not called, the rig
  // has to stay at z 1.
  Unit(true, {0, 0, -8});
  Run(1);
  ExpectNear(rig().position(), {0, 0, 1}, 1e-5f);
  EXPECT_STREQ(cam->modeName(), "pregame");
}

TEST_F(CameraRigTest, SwingsIntoTheBattlePositionInThreeSecondsWhileFollowing) {
  Unit(true, {0, 0, -8});
  Unit(false, {0, 0, 20});
  StartBattle();
  // Half of the three seconds, so the camera must still be more than one unit from its goal.
  Run(1.5f);
  EXPECT_GT(zen::Distance(camera().localPosition(), Cam::CameraController::BATTLE_CAMERA_POSITION), 1);
  EXPECT_LT(rig().position().z, 1) << "the rig follows during the swing";
  // Brings the total to 3.05 s, just past the end of the swing.
  Run(1.55f);
  ExpectNear(camera().localPosition(), Cam::CameraController::BATTLE_CAMERA_POSITION, 1e-3f);
  EXPECT_LT(zen::Angle(rig().rotation(), zen::Quat::Euler(Cam::CameraController::BATTLE_RIG_ANGLES)), 0.05f);
  EXPECT_STREQ(cam->modeName(), "battle");
}

TEST_F(CameraRigTest, FollowsTheRearmostLivingUnitByAFixedFractionWithoutOvershoot) {
  // The rearmost unit is the one with the lowest z. Its x of 3 must not matter, as the rig is
  // expected to stay at x 0.
  PlayerView* rear = Unit(true, {3, 0, -6});
  Unit(true, {-2, 0, 2});
  Unit(false, {0, 0, 20});
  StartBattle();
  // The way from z 1 to z -6 is 7 units; a fortieth of it is 0.175, which puts the rig at 0.825.
  Frame();
  // One frame: a fortieth of the way to (0, 0, -6).
  ExpectNear(rig().position(), {0, 0, 1 + (-6 - 1) * Cam::CameraController::FOLLOW_FRACTION}, 1e-4f);
  float last = rig().position().z;
  // With a fortieth of the rest covered per frame, 600 frames leave about 7 * 0.975^600, far below
  // the 0.01 allowed after the loop. Inside it z may neither rise nor pass -6.
  for (int i = 0; i < 600; ++i) {
    Frame();
    ASSERT_LE(rig().position().z, last + 1e-6f);
    ASSERT_GE(rig().position().z, -6 - 1e-4f);
    last = rig().position().z;
  }
  EXPECT_NEAR(last, -6, 0.01f);
  // The rearmost dies: the rig glides forward to the next one.
  rear->triggerDead = true;
  // Two frames let the death be handled before the follow is judged, whichever of the two is
  // updated first.
  Frame();
  Frame();
  EXPECT_GT(rig().position().z, last);
  Run(12);
  EXPECT_NEAR(rig().position().z, 2, 0.01f);
}

TEST_F(CameraRigTest, WithNoLivingOwnUnitTheGoalIsFarDownTheField) {
  PlayerView* u = Unit(true, {0, 0, -3});
  EXPECT_FLOAT_EQ(cam->GetLastPlayerPos().z, -3);
  // No frame runs after this, so GetLastPlayerPos has to look at isDead when it is called.
  u->isDead = true;
  ExpectNear(cam->GetLastPlayerPos(), {0, 0, Cam::CameraController::NO_UNIT_Z}, 0);
}

TEST_F(CameraRigTest, TheEndOfTheBattleFreezesTheCamera) {
  Unit(true, {0, 0, -8});
  PlayerView* enemy = Unit(false, {0, 0, 20});
  zen::GameObject* jsGo = zen::GameObject::Create("Mover");
  cam->cameraMoverJs = jsGo->AddComponent<VirtualJoystick>();
  // Set by hand as if a finger were down, so that the end of the battle has a drag to cancel.
  cam->cameraMoverJs->isDragging = true;
  StartBattle();
  Run(1);
  // This is the sole enemy, so its death ends the battle.
  enemy->triggerDead = true;
  Frame();
  EXPECT_FALSE(cam->isToFollow);
  EXPECT_FALSE(cam->isToUpdate);
  EXPECT_FALSE(cam->cameraMoverJs->isDragging);
  EXPECT_STREQ(cam->modeName(), "after");
  const zen::Vec3 at = rig().position();
  Run(2);
  ExpectNear(rig().position(), at, 1e-6f);
}

TEST_F(CameraRigTest, ColourGoesToBothCamerasAndTheSpectatorRigSwapsIn) {
  zen::GameObject* base = zen::GameObject::Create("SpectatorBase");
  zen::GameObject* pitch = zen::GameObject::Create("SpectatorPitch", &base->transform());
  cam->spectatorCamParentP = &base->transform();
  cam->spectatorCamParent = &pitch->transform();
  cam->spectatorCamera = pitch->AddComponent<zen::Camera>();
  // Starts inactive, as the first toggle is expected to switch it on. The colour set below must
  // therefore reach a camera whose object is inactive.
  pitch->SetActive(false);
  const zen::Color night = zen::Color::Hex(0x1c2447);
  cam->SetCameraColor(night);
  EXPECT_EQ(cam->mainCamera->backgroundColor(), night);
  EXPECT_EQ(cam->spectatorCamera->backgroundColor(), night);

  cam->ToggleSpectatorMode();
  EXPECT_TRUE(pitch->activeInHierarchy());
  EXPECT_FALSE(rig().gameObject().activeSelf());
  EXPECT_STREQ(cam->modeName(), "spectator");
  // The second call must undo the first fully: one rig off, the other on again.
  cam->ToggleSpectatorMode();
  EXPECT_FALSE(pitch->activeInHierarchy());
  EXPECT_TRUE(rig().gameObject().activeSelf());
}

}  // namespace
}  // namespace battle_test
