// The soldier templates: the parts the unit core relies on, side dressing, independent copies and
// the roster's templates by path.
#include <algorithm>

#include "battle/soldier_animations.h"
#include "platform/audio/audio_source.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/puppet/humanoid_rig.h"
#include "platform/puppet/puppet.h"
#include "platform/render/mesh_renderer.h"
#include "soldier_fixture.h"

namespace battle_test {
namespace {

using zen::AnimatorControllerParameterType;
using zen::HumanoidRig;

// Linear search by exact name that gives null when nothing matches, so the callers test for null
// before they read the type or the hash.
const zen::AnimatorControllerParameter* Param(const zen::AnimatorController& c, const char* name) {
  for (auto& p : c.parameters())
    if (p.name == name) return &p;
  return nullptr;
}

// Runs on each roster troop's own template rather than on a spawned copy. The ASSERT checks end
// the whole test at the first missing part, since later lines go through that pointer; the EXPECT
// checks let the remaining troops be examined.
TEST_F(SoldierFixture, EveryTemplateHasThePartsTheUnitCoreUses) {
  struct Expected {
    const char* name;
    AnimatorControllerParameterType type;
  };
  const Expected params[] = {
      {"Running", AnimatorControllerParameterType::Bool},
      {"RunningIndex", AnimatorControllerParameterType::Int},
      {"Boxing", AnimatorControllerParameterType::Bool},
      {"BoxingIndex", AnimatorControllerParameterType::Int},
      {"Attack", AnimatorControllerParameterType::Trigger},
      {"Archer", AnimatorControllerParameterType::Bool},
      {"Walk", AnimatorControllerParameterType::Bool},
      {"WalkIndex", AnimatorControllerParameterType::Int},
      {"AttackIndex", AnimatorControllerParameterType::Int},
      {"GoToNormal", AnimatorControllerParameterType::Trigger},
      {"Victory", AnimatorControllerParameterType::Int},
  };
  for (const TroopDef& troop : roster().troops) {
    SCOPED_TRACE(troop.name);
    zen::GameObject* t = Template(troop.name);
    ASSERT_NE(t, nullptr);

    // Body: a kinematic trigger capsule on the unit layer, with the sound source.
    zen::Transform* body = Part(*t, "Body");
    ASSERT_NE(body, nullptr);
    auto* rb = body->gameObject().GetComponent<zen::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(rb->useGravity());
    auto* capsule = body->gameObject().GetComponent<zen::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_TRUE(capsule->isTrigger());
    // The capsule grows with the troop: at a scale of 1.1 it has to be 1.98 high, within 0.0001.
    EXPECT_NEAR(capsule->height(), 1.8f * troop.scale, 1e-4f);
    EXPECT_EQ(body->gameObject().layer(), SoldierBuilder::UNIT_LAYER);
    EXPECT_NE(t->GetComponentInChildren<zen::AudioSource>(true), nullptr);

    // The agent is never moved by the body it leads.
    auto* agent = t->GetComponentInChildren<zen::NavMeshAgent>(true);
    ASSERT_NE(agent, nullptr);
    // Both directions are checked because a child's world position follows its parent. If either
    // were above the other, moving one would carry the other along.
    EXPECT_FALSE(agent->transform().IsChildOf(*body));
    EXPECT_FALSE(body->IsChildOf(agent->transform()));
    EXPECT_FALSE(agent->GetComponent<zen::Rigidbody>());
    EXPECT_FLOAT_EQ(agent->speed(), troop.movementSpeed);

    // The animated character moves with the body and carries the main animator.
    SoldierLook* look = Look(*t);
    ASSERT_NE(look, nullptr);
    zen::Animator* anim = look->anim.get();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->transform().IsChildOf(*body));
    const auto& controller = *anim->runtimeAnimatorController();
    for (const Expected& e : params) {
      const auto* p = Param(controller, e.name);
      ASSERT_NE(p, nullptr) << e.name;
      EXPECT_EQ(p->type, e.type) << e.name;
      // The hash has to match too, because a parameter can be addressed by hash as well as by
      // name.
      EXPECT_EQ(p->nameHash, zen::Animator::StringToHash(e.name));
    }

    // The ragdoll follows the animated character; feet are muscles 3 (left) and 6 (right).
    auto* puppet = t->GetComponentInChildren<zen::Puppet>(true);
    ASSERT_NE(puppet, nullptr);
    EXPECT_EQ(puppet->targetRoot(), &anim->transform());
    EXPECT_FALSE(puppet->transform().IsChildOf(*body)) << "muscles must not be dragged by the body";
    // Asserted before the indexed reads below, which would run past the end of a shorter muscle
    // list.
    ASSERT_EQ(puppet->muscleCount(), int(HumanoidRig::Count));
    EXPECT_EQ(puppet->muscles()[3].target->gameObject().name(), "LeftFoot");
    EXPECT_EQ(puppet->muscles()[6].target->gameObject().name(), "RightFoot");
    EXPECT_EQ(puppet->muscles()[3].group, zen::MuscleGroup::Foot);
    EXPECT_EQ(puppet->muscles()[0].target->gameObject().name(), "Hips");
    // The hips muscle sits on the unit layer like the body, while the next muscle is on the
    // ragdoll layer, so the two must not be given one common layer.
    EXPECT_EQ(puppet->muscles()[0].transform->gameObject().layer(), SoldierBuilder::UNIT_LAYER);
    EXPECT_EQ(puppet->muscles()[1].transform->gameObject().layer(), SoldierBuilder::RAGDOLL_LAYER);
    // Templates start fully pinned; a test that wants a looser ragdoll lowers the weight on its
    // own copy.
    EXPECT_FLOAT_EQ(puppet->pinWeight(), 1);

    // Weapon holders: holder 2 under holder 1, both with rigid bodies; the weapon animator on 1.
    zen::Transform* holder1 = anim->transform().Find("Holder1");
    ASSERT_NE(holder1, nullptr);
    // Looked up from the first holder, so a second holder placed beside it instead of under it
    // would not be found.
    zen::Transform* holder2 = holder1->Find("Holder2");
    ASSERT_NE(holder2, nullptr);
    EXPECT_NE(holder1->gameObject().GetComponent<zen::Rigidbody>(), nullptr);
    EXPECT_NE(holder2->gameObject().GetComponent<zen::Rigidbody>(), nullptr);
    auto* weapon = holder1->gameObject().GetComponent<zen::Animator>();
    ASSERT_NE(weapon, nullptr);
    // The weapon's controller is separate from the character's, yet it must also have these three
    // names from the table above. Only their presence is checked here, not their types.
    for (const char* n : {"AttackIndex", "Attack", "GoToNormal"})
      EXPECT_NE(Param(*weapon->runtimeAnimatorController(), n), nullptr) << n;

    // Hands for weapon mounts, and a figure to see.
    EXPECT_NE(anim->transform().FindDeep("RightHand"), nullptr);
    EXPECT_NE(anim->transform().FindDeep("LeftHand"), nullptr);
    EXPECT_GE(look->bodyRenderers.size(), 5u);
    EXPECT_GE(look->otherRenderers.size(), 5u);
    EXPECT_EQ(look->troopName, troop.name);
  }
}

// A renderer changes with the side only if it is in one of the look's two lists. Headgear and face
// stand for the extras outside both lists, which keep their own material.
TEST_F(SoldierFixture, ApplySideSwapsBodyAndOtherMaterialsAndLeavesExtras) {
  zen::GameObject* u = Spawn("Samurai");
  ASSERT_NE(u, nullptr);
  SoldierLook* look = Look(*u);
  auto headgear =
      Part(*u, "Body/Character")->FindDeep("Headgear")->gameObject().GetComponent<zen::MeshRenderer>();
  auto face = Part(*u, "Body/Character")->FindDeep("Face")->gameObject().GetComponent<zen::MeshRenderer>();
  ASSERT_TRUE(headgear && face);
  // Remembered before the first change of side, so the comparisons in the loop are against the
  // materials the copy was spawned with.
  const auto headgearMat = headgear->sharedMaterial(), faceMat = face->sharedMaterial();

  // The copy starts in the player's dress, so this order makes every pass a real change of side
  // and also proves that a change can be undone.
  for (bool isPlayer : {false, true, false}) {
    SoldierBuilder::ApplySide(*u, isPlayer);
    EXPECT_EQ(look->isPlayerSide(), isPlayer);
    for (auto& r : look->bodyRenderers)
      EXPECT_EQ(r->sharedMaterial(), SoldierBuilder::BodyMaterial(isPlayer));
    for (auto& r : look->otherRenderers)
      EXPECT_EQ(r->sharedMaterial(), SoldierBuilder::OtherMaterial(isPlayer));
    EXPECT_EQ(headgear->sharedMaterial(), headgearMat);
    EXPECT_EQ(face->sharedMaterial(), faceMat);
  }
  // The two sides read apart: blue against red.
  const zen::Color blue = SoldierBuilder::BodyMaterial(true)->color(),
                   red = SoldierBuilder::BodyMaterial(false)->color();
  EXPECT_GT(blue.b, blue.r + 0.3f);
  EXPECT_GT(red.r, red.b + 0.3f);
  // The template keeps the player's dress.
  EXPECT_TRUE(Look(*Template("Samurai"))->isPlayerSide());
  // Templates are cached and shared by later spawns, so a side applied to a copy must not reach
  // back into the template's renderers.
  for (auto& r : Look(*Template("Samurai"))->bodyRenderers)
    EXPECT_EQ(r->sharedMaterial(), SoldierBuilder::BodyMaterial(true));
}

// Copies have to be wired to their own parts. A reference still aimed at the template or at the
// other copy would pass a null check, so each one is tested for lying under its own unit.
TEST_F(SoldierFixture, TwoInstancesAreIndependentSoldiers) {
  zen::GameObject* a = Spawn("Swordsman", {0, 0, 0});
  zen::GameObject* b = Spawn("Swordsman", {4, 0, 0});
  ASSERT_TRUE(a && b);
  SoldierLook* la = Look(*a);
  SoldierLook* lb = Look(*b);
  ASSERT_NE(la, lb);
  // Every reference of a copy points into that copy.
  for (auto [unit, look] : {std::pair<zen::GameObject*, SoldierLook*>{a, la}, {b, lb}}) {
    EXPECT_TRUE(look->anim->transform().IsChildOf(unit->transform()));
    for (auto& r : look->bodyRenderers) EXPECT_TRUE(r->transform().IsChildOf(unit->transform()));
    auto* puppet = unit->GetComponentInChildren<zen::Puppet>();
    // The puppet must follow the animator of the same copy, otherwise one soldier's ragdoll would
    // chase another's movements.
    EXPECT_EQ(puppet->targetRoot(), &look->anim->transform());
    for (auto& m : puppet->muscles()) {
      EXPECT_TRUE(m.target->IsChildOf(unit->transform()));
      EXPECT_TRUE(m.transform->IsChildOf(unit->transform()));
    }
  }
  // Dressing, moving, animating or destroying one leaves the other alone.
  SoldierBuilder::ApplySide(*a, false);
  EXPECT_TRUE(lb->isPlayerSide());
  EXPECT_EQ(lb->bodyRenderers[0]->sharedMaterial(), SoldierBuilder::BodyMaterial(true));
  Part(*a, "Body")->SetPosition({0, 0, 3});
  // The second soldier was spawned at x 4 and z 0 and has to stay there after the first one's body
  // is moved to z 3.
  EXPECT_NEAR(Part(*b, "Body")->position().x, 4, 1e-5f);
  EXPECT_NEAR(Part(*b, "Body")->position().z, 0, 1e-5f);
  la->anim->SetBool(SoldierAnimations::WALK, true);
  EXPECT_FALSE(lb->anim->GetBool(SoldierAnimations::WALK));
  // From here on the first unit and its look are gone, so only the second one's pointers may be
  // used.
  world->DestroyImmediate(a);
  // One frame runs after the destruction so that the survivor is also updated without its
  // neighbour before it is checked.
  world->Frame(1 / 60.f);
  EXPECT_TRUE(lb->anim);
  EXPECT_EQ(lb->bodyRenderers.size(), Look(*Template("Swordsman"))->bodyRenderers.size());
  for (auto& r : lb->bodyRenderers) EXPECT_TRUE(r);
}

TEST_F(SoldierFixture, EveryRosterTroopResolvesByPathAndUnknownOnesDoNot) {
  for (const std::string& name : roster().TemplateNames()) {
    EXPECT_TRUE(zen::Resources::IsRegistered("Prefabs/Players/" + name)) << name;
    zen::GameObject* t = zen::Resources::Load("Prefabs/Players/" + name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->name(), name);
    // The path is spelled out above but built by PathOf inside Template, so equal pointers show
    // both that the paths agree and that the second load made no new object.
    EXPECT_EQ(Template(name), t) << "templates are built once and cached";
  }
  // The failed load below is intended, so log echo is off just for that call.
  zen::Log::SetEcho(false);
  EXPECT_EQ(zen::Resources::Load("Prefabs/Players/Nobody"), nullptr);
  zen::Log::SetEcho(true);
}

TEST_F(SoldierFixture, BiggerTroopsStandTaller) {
  // The scale of the roster reaches the bones, the figure and the animation alike.
  const TroopDef* big = nullptr;
  // Picks the largest scale in the roster; on a tie the earlier troop stays.
  for (const TroopDef& t : roster().troops)
    if (!big || t.scale > big->scale) big = &t;
  // The scale must be clearly above 1. At 1.02 the ratio check below, with its tolerance of 0.03,
  // would pass even if scaling did nothing.
  ASSERT_TRUE(big && big->scale > 1.05f);
  zen::GameObject* u = Spawn(big->name);
  zen::GameObject* n = Spawn("Swordsman");
  auto headY = [](zen::GameObject* g) { return g->transform().FindDeep("Head")->position().y; };
  // Both stand at height 0, so the ratio of head heights is the ratio of scales, provided the
  // Swordsman's own scale is 1. For a scale of 1.2 the accepted range is 1.17 to 1.23.
  EXPECT_NEAR(headY(u) / headY(n), big->scale, 0.03f);
}

TEST_F(SoldierFixture, RagdollStandsWithItsCharacterOnTheGround) {
  // The body's trigger capsule must not shove its own ragdoll, and the muscles must stay on their bones.
  zen::Log::SetEcho(false);  // no navigation surface here
  zen::GameObject* ground = zen::GameObject::Create("Ground");
  ground->AddComponent<zen::BoxCollider>()->SetSize({40, 1, 40});
  // The box is 1 high and centred at -0.5, which puts its top face at height 0, where the soldier
  // stands.
  ground->transform().SetPosition({0, -0.5f, 0});
  zen::GameObject* u = Spawn("ShieldBearer", {1, 0, 2});
  auto* puppet = u->GetComponentInChildren<zen::Puppet>();
  // With half the pin weight the muscles are held less tightly to their targets, so an unwanted
  // push shows up as distance.
  puppet->SetPinWeight(0.5f);
  // 100 frames of 0.02 s give two simulated seconds to settle; the distances are measured only
  // after the last one.
  for (int i = 0; i < 100; ++i) world->Frame(0.02f);
  float worst = 0;
  for (auto& m : puppet->muscles())
    worst = std::max(worst, zen::Distance(m.transform->position(), m.target->position()));
  EXPECT_LT(worst, 0.1f);
  // Small distances alone would also pass if ragdoll and character had drifted or sunk together,
  // so the hips are compared with the spawn position and the head must still be above 1.5.
  EXPECT_NEAR(puppet->muscles()[0].transform->position().x, 1, 0.1f);
  EXPECT_GT(puppet->muscles()[HumanoidRig::Head].transform->position().y, 1.5f);
  zen::Log::SetEcho(true);
}

}  // namespace
}  // namespace battle_test
