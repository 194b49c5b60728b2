// The soldier's clips and state machine: gaits that move the limbs in opposition, loops that
// close, and the states the unit core's parameters select.
#include "battle/soldier_animations.h"

#include <cmath>
#include <string>

#include "platform/puppet/humanoid_rig.h"
#include "soldier_fixture.h"

namespace battle_test {
namespace {

using zen::HumanoidRig;

/// An animated character alone (no physics or navigation), posed by hand.
class SoldierAnimationTest : public SoldierFixture {
 protected:
  void SetUp() override {
    SoldierLook* look = Look(*Template("Swordsman"));
    character = world->Instantiate(look->gameObject());
    anim = character->GetComponent<zen::Animator>();
    ASSERT_NE(anim, nullptr);
  }
  /// Poses the character in `state` at a normalised time.
  void Pose(const char* state, float normalizedTime) {
    anim->Play(state, normalizedTime);
    anim->Advance(0);
  }
  /// A bone's position in the character's frame (forward is +z).
  zen::Vec3 Local(const char* name) const {
    return character->transform().InverseTransformPoint(character->transform().FindDeep(name)->position());
  }
  zen::GameObject* character = nullptr;
  zen::Animator* anim = nullptr;
};

struct Opposition {
  double correlation = 0;  // of the two series' deviations; -1 is perfect opposition
  float rangeA = 0, rangeB = 0;
};

Opposition Compare(const std::vector<float>& a, const std::vector<float>& b) {
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
  ma /= a.size(), mb /= b.size();
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  Opposition o;
  o.correlation = sab / std::sqrt(saa * sbb + 1e-12);
  o.rangeA = *std::max_element(a.begin(), a.end()) - *std::min_element(a.begin(), a.end());
  o.rangeB = *std::max_element(b.begin(), b.end()) - *std::min_element(b.begin(), b.end());
  return o;
}

TEST_F(SoldierAnimationTest, GaitsSwingFeetAndArmsInOpposition) {
  struct Gait {
    const char* state;
    float minStride;  // metres the feet travel forward and back
  };
  for (Gait g : {Gait{SoldierAnimations::WALK_STATE, 0.3f}, Gait{SoldierAnimations::RUN_STATE, 0.45f}}) {
    SCOPED_TRACE(g.state);
    std::vector<float> leftFoot, rightFoot, leftHand, rightHand, hipsY;
    for (int i = 0; i < 24; ++i) {
      Pose(g.state, float(i) / 24.f);
      leftFoot.push_back(Local("LeftFoot").z);
      rightFoot.push_back(Local("RightFoot").z);
      leftHand.push_back(Local("LeftHand").z);
      rightHand.push_back(Local("RightHand").z);
      hipsY.push_back(Local("Hips").y);
    }
    const Opposition feet = Compare(leftFoot, rightFoot);
    EXPECT_LT(feet.correlation, -0.9);
    EXPECT_GT(feet.rangeA, g.minStride);
    EXPECT_GT(feet.rangeB, g.minStride);
    EXPECT_LT(Compare(leftHand, rightHand).correlation, -0.9) << "arms swing against each other";
    EXPECT_LT(Compare(leftHand, leftFoot).correlation, -0.8) << "each arm swings against its own leg";
    const float bounce =
        *std::max_element(hipsY.begin(), hipsY.end()) - *std::min_element(hipsY.begin(), hipsY.end());
    EXPECT_GT(bounce, 0.02f) << "a little bounce";
    EXPECT_LT(bounce, 0.2f);
  }
}

TEST_F(SoldierAnimationTest, LoopsCloseAndVictoriesDiffer) {
  const char* states[] = {SoldierAnimations::IDLE_STATE,
                          SoldierAnimations::WALK_STATE,
                          SoldierAnimations::RUN_STATE,
                          "Victory1",
                          "Victory2",
                          "Victory3"};
  std::vector<std::vector<zen::Vec3>> peaks;
  for (const char* s : states) {
    SCOPED_TRACE(s);
    auto pose = [&](float t) {
      Pose(s, t);
      std::vector<zen::Vec3> p;
      for (const char* b : {"Hips", "Head", "LeftHand", "RightHand", "LeftFoot", "RightFoot"})
        p.push_back(Local(b));
      return p;
    };
    const auto start = pose(0), end = pose(0.9999f);
    for (size_t i = 0; i < start.size(); ++i)
      EXPECT_LT(zen::Distance(start[i], end[i]), 0.02f) << "bone " << i;
    peaks.push_back(pose(0.45f));
  }
  // Victory 1 throws both hands above the head; 2 raises one fist; 3 moves the hips sideways.
  const float headY = peaks[3][1].y;
  EXPECT_GT(peaks[3][2].y, headY);
  EXPECT_GT(peaks[3][3].y, headY);
  Pose("Victory2", 0.0f);
  EXPECT_GT(Local("RightHand").y, Local("Head").y);
  EXPECT_LT(Local("LeftHand").y, Local("Hips").y + 0.3f);
  std::vector<float> hipsX;
  for (int i = 0; i < 12; ++i) {
    Pose("Victory3", float(i) / 12.f);
    hipsX.push_back(Local("Hips").x);
  }
  EXPECT_GT(*std::max_element(hipsX.begin(), hipsX.end()) - *std::min_element(hipsX.begin(), hipsX.end()),
            0.06f);
  // Standing idle keeps the hands low and the feet planted.
  Pose(SoldierAnimations::IDLE_STATE, 0.5f);
  EXPECT_LT(Local("RightHand").y, Local("Hips").y + 0.1f);
  EXPECT_LT(std::abs(Local("LeftFoot").z), 0.05f);
}

TEST_F(SoldierAnimationTest, GetUpRisesOverPlantedFeetFromASquatIntoTheStance) {
  // Posed over the idle stance, as the unit's animation has it before the get-up begins.
  auto getUp = [&](float t) {
    Pose(SoldierAnimations::IDLE_STATE, 0);
    return SoldierAnimations::PoseGettingUp(character->transform(), t);
  };
  ASSERT_FALSE(getUp(-0.01f));
  const zen::Vec3 idleHips = Local("Hips"), idleHead = Local("Head");
  const zen::Vec3 idleFeet[2] = {Local("LeftFoot"), Local("RightFoot")};
  const zen::Quat up = character->transform().rotation();
  constexpr int kSteps = 30;
  float lastHips = 0;
  for (int i = 0; i < kSteps; ++i) {
    const float t = SoldierAnimations::GET_UP_LENGTH * float(i) / float(kSteps);
    SCOPED_TRACE("at " + std::to_string(t) + " s");
    ASSERT_TRUE(getUp(t));
    const zen::Vec3 hips = Local("Hips");
    int side = 0;
    for (const char* foot : {"LeftFoot", "RightFoot"}) {
      zen::Transform* bone = character->transform().FindDeep(foot);
      // Planted: the ankle where it stands, the sole flat on the ground (no pivot on the heel),
      // and the ankle inside the ragdoll's 30 degree joint limit, which a bent knee would pass.
      EXPECT_LT(zen::Distance(Local(foot), idleFeet[side++]), 0.03f) << foot;
      EXPECT_LT(zen::Angle(bone->up(), up * zen::Vec3::Up()), 8.f) << foot << ": the sole tilts";
      EXPECT_LT(zen::Angle(bone->localRotation() * zen::Vec3::Up(), zen::Vec3::Up()), 30.f) << foot;
    }
    EXPECT_GE(hips.y, lastHips - 1e-3f) << "the hips only rise";
    lastHips = hips.y;
    if (t <= SoldierAnimations::GET_UP_GATHER) {
      // A deep squat: knees well bent, the hips behind the feet and the trunk over them.
      EXPECT_LT(hips.y, 0.65f * idleHips.y);
      EXPECT_LT(hips.z, idleFeet[0].z - 0.1f);
      EXPECT_GT(Local("Head").z, hips.z + 0.15f);
    }
  }
  // It ends in the stance of the animation playing and then leaves the bones alone.
  ASSERT_TRUE(getUp(SoldierAnimations::GET_UP_LENGTH - 1e-3f));
  EXPECT_LT(zen::Distance(Local("Hips"), idleHips), 0.01f);
  EXPECT_LT(zen::Distance(Local("Head"), idleHead), 0.01f);
  Pose(SoldierAnimations::RUN_STATE, 0.3f);
  const zen::Vec3 running = Local("LeftFoot");
  EXPECT_FALSE(SoldierAnimations::PoseGettingUp(character->transform(), SoldierAnimations::GET_UP_LENGTH));
  EXPECT_EQ(Local("LeftFoot"), running);
}

TEST_F(SoldierAnimationTest, BonePathsNameTheRigsBones) {
  for (int b = 0; b < HumanoidRig::Count; ++b) {
    zen::Transform* t = character->transform().Find(SoldierAnimations::BonePath(HumanoidRig::Bone(b)));
    ASSERT_NE(t, nullptr) << SoldierAnimations::BonePath(HumanoidRig::Bone(b));
  }
}

/// The main animator of a whole soldier, driven by frames as in a battle.
TEST_F(SoldierFixture, AnimatorFollowsTheMovingAndVictoryParameters) {
  zen::Log::SetEcho(false);  // no navigation surface here
  zen::GameObject* u = Spawn("Archer");
  zen::Animator* anim = Look(*u)->anim.get();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) world->Frame(1 / 30.f);
  };
  auto in = [&](const char* state) { return anim->GetCurrentStateInfo().IsName(state); };
  frames(2);
  EXPECT_TRUE(in("Idle"));
  anim->SetBool("Walk", true);
  frames(10);
  EXPECT_TRUE(in("Run"));
  anim->SetInteger("WalkIndex", SoldierAnimations::WALKING_GAIT);
  frames(10);
  EXPECT_TRUE(in("Walk"));
  anim->SetBool("Walk", false);
  frames(10);
  EXPECT_TRUE(in("Idle"));
  anim->SetBool("Walk", true);
  frames(3);
  // Victory: "Walk" false and "Victory" 1..3, from whatever the soldier was doing.
  for (int n : {2, 3, 1}) {
    anim->SetBool("Walk", false);
    anim->SetInteger("Victory", n);
    frames(12);
    EXPECT_TRUE(in(SoldierAnimations::VictoryState(n))) << n;
    const float t = anim->GetCurrentStateInfo().normalizedTime;
    frames(12);
    EXPECT_GT(anim->GetCurrentStateInfo().normalizedTime, t) << "the dance plays on, not restarted";
    anim->SetBool("Walk", true);
    frames(5);
    EXPECT_TRUE(in(SoldierAnimations::VictoryState(n))) << "walking does not end the victory";
    anim->SetInteger("Victory", 0);
    frames(12);
  }
  zen::Log::SetEcho(true);
}

}  // namespace
}  // namespace battle_test
