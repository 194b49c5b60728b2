// The battle as the player sees it on a portrait phone screen: from the battle camera's pose the
// soldiers of a large battle read clearly, the field reaches the bottom of the screen, and no
// scenery stands between the camera and the fight.
#include <algorithm>
#include <cmath>

#include "camera/camera_controller.h"
#include "camera/infinity_floor.h"
#include "levels/deployment_settings.h"
#include "levels/environment_controller.h"
#include "levels/environment_data.h"
#include "levels/opponent_spawner.h"
#include "levels_fixture.h"
#include "platform/physics/capsule_collider.h"
#include "platform/scene/resources.h"

class BattleViewTest : public LevelsFixture {
 protected:
  void SetUp() override {
    LevelsFixture::SetUp();
    zen::Screen::SetSize(540, 960);
  }
  /// Puts the battle rig where the camera stands once the battle has begun, following an army
  /// whose rearmost soldier is at `rigZ`.
  void BattlePose(float rigZ) {
    Cam::CameraController* cam = Hub().cameraController.get();
    cam->isToFollow = false;
    cam->mainCamParent->SetPosition({0, 0, rigZ});
    cam->mainCamParent->SetEulerAngles(Cam::CameraController::BATTLE_RIG_ANGLES);
    cam->mainCamera->transform().SetLocalPosition(Cam::CameraController::BATTLE_CAMERA_POSITION);
  }
  /// Where the view ray through a screen point meets the ground plane (false above the horizon).
  static bool GroundUnder(zen::Vec2 screen, zen::Vec3& out) {
    zen::Camera* cam = zen::Camera::main();
    zen::Vec3 o = cam->transform().position();
    zen::Vec3 d = cam->ScreenToWorldPoint({screen.x, screen.y, 10}) - o;
    if (d.y >= -1e-4f) return false;
    out = o + d * (-o.y / d.y);
    return true;
  }
};

// The rig follows the rearmost own soldier: from the near edge of the drawing area (and a few
// metres behind it, where a blow may throw someone) to deep in the enemy's half.
constexpr float kRigZs[] = {-12, -8, -4, 0, 4, 8, 12};

TEST_F(BattleViewTest, TheFieldReachesTheBottomOfTheScreen) {
  StartGame();
  const float half = DeploymentSettings::Get().fieldHalfSize;
  const float w = float(zen::Screen::width());
  for (float rigZ : kRigZs) {
    BattlePose(rigZ);
    for (float x : {0.f, w * 0.5f, w}) {
      zen::Vec3 g;
      ASSERT_TRUE(GroundUnder({x, 0}, g));
      EXPECT_GT(g.z, -half) << "the field's edge shows at the bottom with the rig at z " << rigZ;
      EXPECT_LT(std::abs(g.x), half);
    }
  }
}

TEST_F(BattleViewTest, NoSceneryStandsBetweenTheBattleCameraAndTheFight) {
  StartGame();
  // Rough bounds of each kind of scenery at scale 1: height and radius (metres).
  struct Size {
    const char* kind;
    float height, radius;
  } const sizes[] = {{"tree", 3.4f, 1.2f},   {"pine", 3.6f, 1.2f},    {"rock", 0.9f, 1.2f},
                     {"bush", 0.8f, 1.2f},   {"flower", 0.45f, 0.2f}, {"cactus", 2.1f, 0.9f},
                     {"palm", 4.8f, 2.6f},   {"dune", 1.1f, 4.9f},    {"wall", 2.5f, 2.2f},
                     {"tower", 7.4f, 1.6f},  {"barrel", 0.9f, 0.45f}, {"snowman", 2.3f, 0.6f},
                     {"torch", 2.0f, 0.25f}, {"reed", 1.2f, 0.5f},    {"tent", 2.6f, 1.6f}};
  // Behind this line the scenery is background: the enemy's rear ranks stand in front of it.
  const float fightFarZ = 16;
  const float w = float(zen::Screen::width()), h = float(zen::Screen::height());
  const int environments = DeploymentSettings::Get().maxEnvironment;
  ASSERT_GT(environments, 0);
  for (int e = 0; e < environments; ++e) {
    std::string file = std::string(EnvironmentData::PREFAB_PATH) + std::to_string(e) + ".json";
    auto text = zen::Resources::LoadText(file);
    ASSERT_TRUE(text) << file;
    EnvironmentData env;
    ASSERT_TRUE(EnvironmentData::Parse(*text, file, env)) << file;
    for (float rigZ : kRigZs) {
      BattlePose(rigZ);
      zen::Camera* cam = zen::Camera::main();
      for (const SceneryItem& s : env.scenery) {
        const Size* size = nullptr;
        for (const Size& k : sizes)
          if (s.kind == k.kind) size = &k;
        ASSERT_TRUE(size) << s.kind;
        const float r = size->radius * s.scale, top = size->height * s.scale;
        const zen::Vec3 probes[] = {{s.x, 0, s.z},
                                    {s.x, top, s.z},
                                    {s.x - r, top * 0.5f, s.z},
                                    {s.x + r, top * 0.5f, s.z},
                                    {s.x, top * 0.5f, s.z - r},
                                    {s.x, top * 0.5f, s.z + r}};
        for (const zen::Vec3& p : probes) {
          if (p.z > fightFarZ) continue;
          zen::Vec3 sp = cam->WorldToScreenPoint(p);
          bool seen = sp.z > 0 && sp.x > 0 && sp.x < w && sp.y > 0 && sp.y < h;
          EXPECT_FALSE(seen) << file << ": a " << s.kind << " at " << s.x << ", " << s.z
                             << " shows in front of the fight with the rig at z " << rigZ;
        }
      }
    }
  }
}

// Forty soldiers a side, seen from the battle camera once it has swung into place: every soldier
// standing on screen is at least 40 px tall on the 540 x 960 screen.
TEST_F(BattleViewTest, SoldiersOfALargeBattleReadOnAPortraitScreen) {
  zen::Prefs::SetInt("Level_key", 11);
  StartPreGame();
  ASSERT_EQ(zen::Screen::width(), 540);
  ASSERT_EQ(zen::Screen::height(), 960);
  // The horde and a few more to make forty enemies; forty own soldiers in four rows.
  for (size_t i = Players().opponentPlayerViews.size(), k = 0; i < 40; ++i, ++k) {
    zen::GameObject* marker = zen::GameObject::Create("OpponentSpawner");
    marker->transform().SetPosition({-3.f + 2.f * float(k % 4), 0, 15});
    marker->AddComponent<OpponentSpawner>()->index = 0;
  }
  Frame();
  ASSERT_EQ(Players().opponentPlayerViews.size(), 40u);
  std::vector<zen::Vec3> rows;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 10; ++c) rows.push_back({-6.75f + 1.5f * float(c), 0, -1.5f - 2.f * float(r)});
  Players().Spawn(0, rows);
  ASSERT_TRUE(Press("GoButton"));
  Run(3.5f);

  auto heightOnScreen = [](PlayerView& u) {
    zen::Transform* body = u.transform().root().FindDeep("Body");
    float tall = body ? body->gameObject().GetComponent<zen::CapsuleCollider>()->height() : 1.8f;
    zen::Vec3 feet = u.animatedCharacter().position();
    zen::Camera* cam = zen::Camera::main();
    zen::Vec3 a = cam->WorldToScreenPoint(feet), b = cam->WorldToScreenPoint(feet + zen::Vec3{0, tall, 0});
    return std::pair{a, b.y - a.y};
  };
  std::vector<float> tall;
  for (auto* list : {&Players().selfPlayers, &Players().opponentPlayerViews})
    for (auto& r : *list) {
      PlayerView* u = r.get();
      if (!u || u->isDead) continue;
      auto [at, px] = heightOnScreen(*u);
      if (at.z <= 0 || at.x < 0 || at.x > 540 || at.y < 0 || at.y > 960) continue;
      tall.push_back(px);
    }
  ASSERT_GE(tall.size(), 40u) << "most of the battle is on screen";
  std::sort(tall.begin(), tall.end());
  std::printf("soldiers on screen: %zu, height px: min %.0f median %.0f max %.0f\n", tall.size(),
              tall.front(), tall[tall.size() / 2], tall.back());
  EXPECT_GE(tall.front(), 40.f);
}

// The land around the field reaches the horizon in every environment: its endless floor follows
// the battle camera, so wherever the rig goes the camera stands over the floor's centre tile.
TEST_F(BattleViewTest, TheLandAroundTheFieldFollowsTheCameraInEveryEnvironment) {
  for (int e = 0; e < DeploymentSettings::Get().maxEnvironment; ++e) {
    SCOPED_TRACE("environment " + std::to_string(e));
    zen::Prefs::SetInt(EnvironmentController::ENVIRONMENT_KEY, e);
    StartGame();
    InfinityFloor* floor = nullptr;
    for (InfinityFloor* f : zen::FindObjectsOfType<InfinityFloor>()) floor = f;
    ASSERT_NE(floor, nullptr);
    zen::Camera* cam = zen::Camera::main();
    ASSERT_EQ(floor->PlayerObject.get(), &cam->gameObject());
    Hub().cameraController->isToFollow = false;
    // The rig walks (a floor follows an object that moves, not one that jumps).
    zen::Vec3 at{0, 0, 0};
    for (zen::Vec3 to : {zen::Vec3{500, 0, 0}, zen::Vec3{500, 0, -900}, zen::Vec3{-40, 0, 260}}) {
      while ((to - at).Length() > 1e-3f) {
        zen::Vec3 d = to - at;
        at = d.Length() > 20 ? at + d.Normalized() * 20 : to;
        Hub().cameraController->mainCamParent->SetPosition(at);
        Frame();
      }
      const zen::Vec3 c = cam->transform().position(), t = floor->At(1, 1)->transform().position();
      EXPECT_TRUE(t.x <= c.x && c.x <= t.x + floor->size && t.z <= c.z && c.z <= t.z + floor->size)
          << "camera at " << c.x << ", " << c.z << "; centre tile from " << t.x << ", " << t.z;
      EXPECT_FLOAT_EQ(t.y, -3.2f);
    }
  }
}

// The menu's texts stand clear of the enemy's army that the menu shows behind them, on every level
// and on a common and a tall phone screen.
TEST_F(BattleViewTest, TheMenuTextsLeaveEveryLevelsArmyInView) {
  const int levels = DeploymentSettings::Get().maxLevel;
  // Every level on the common screen, every third on the tall one (the same armies, stretched).
  for (int i = 0; i < levels + (levels + 2) / 3; ++i) {
    const int level = i < levels ? i : 3 * (i - levels), height = i < levels ? 960 : 1170;
    zen::Screen::SetSize(540, height);
    SCOPED_TRACE("level " + std::to_string(level + 1) + " on 540x" + std::to_string(height));
    zen::Prefs::SetInt("Level_key", level);
    StartGame();
    Run(0.2f);
    zen::GameObject* page = UI::Instance->currentActivePage.get();
    ASSERT_NE(page, nullptr);
    std::vector<zen::RectTransform*> texts;
    for (const char* name : {"Title", "Subtitle", "LevelPill"})
      texts.push_back(page->transform().FindDeep(name)->gameObject().GetComponent<zen::RectTransform>());
    zen::Camera* cam = zen::Camera::main();
    int covered = 0, seen = 0;
    for (auto& u : Players().opponentPlayerViews) {
      if (!u) continue;
      const zen::Vec3 feet = u->transform().position();
      for (float h : {0.1f, 0.9f, 1.8f}) {
        zen::Vec3 s = cam->WorldToScreenPoint(feet + zen::Vec3{0, h, 0});
        ++seen;
        for (zen::RectTransform* t : texts)
          if (t->ContainsScreenPoint({s.x, s.y})) ++covered;
      }
    }
    EXPECT_GT(seen, 0);
    EXPECT_EQ(covered, 0) << covered << " of " << seen << " points of the army lie under the menu's texts";
  }
}
