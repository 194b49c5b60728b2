// Soldiers from the real templates on a small navigable field with ground, for fights between
// armed units.
#pragma once

#include "battle/player_approach_view.h"
#include "battle/player_archer_view.h"
#include "battle/soldier_builder.h"
#include "battle/troop_roster_data.h"
#include "battle_fixture.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/scene/resources.h"
#include "scene/battle_scene.h"

namespace battle_test {

class MeleeBattle : public BattleFixture {
 protected:
  // Templates are cleared before they are equipped, so each fixture starts from a fresh set, and
  // the destructor clears them again for the next test.
  MeleeBattle() {
    zen::Resources::ClearAll();
    EquipSoldierTemplates();
    zen::NavBuildInput field;
    // Two triangles sharing a diagonal make a 40 by 40 square at height 0, centred on the origin.
    field.vertices = {{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}};
    field.indices = {0, 1, 2, 0, 2, 3};
    EXPECT_TRUE(world->GetOrAddSubsystem<zen::NavSystem>().Bake(field, {}));
    zen::GameObject* ground = zen::GameObject::Create("Ground");
    ground->SetLayer(14);
    auto* box = ground->AddComponent<zen::BoxCollider>();
    box->SetSize({40, 1, 40});
    // The box is 1 thick, so a centre at -0.5 puts its top at height 0, level with the navigable
    // field.
    box->SetCenter({0, -0.5f, 0});
  }
  ~MeleeBattle() override { zen::Resources::ClearAll(); }

  // An unknown troop records a failure and returns null without stopping the test, so callers must
  // check the result before using it.
  PlayerView* Soldier(const char* troop, bool self, zen::Vec3 at) {
    zen::GameObject* t = zen::Resources::Load(SoldierBuilder::PathOf(troop));
    EXPECT_NE(t, nullptr) << troop;
    if (!t) return nullptr;
    zen::GameObject* u = world->Instantiate(*t);
    u->transform().SetPosition(at);
    // Opponents are turned half round, so the sides face each other along z when the own side
    // stands at the lower z.
    u->transform().SetRotation(zen::Quat::Euler(0, self ? 0 : 180, 0));
    PlayerView* v = u->GetComponent<PlayerView>();
    v->self = self;
    SoldierBuilder::ApplySide(*u, self);
    (self ? players->selfPlayers : players->opponentPlayerViews).emplace_back(v);
    return v;
  }

  /// An unarmed walker: an archer whose bow stays silent, approaching with the plain approach loop.
  PlayerView* Walker(bool self, zen::Vec3 at) {
    PlayerView* v = Soldier("Archer", self, at);
    if (!v) return nullptr;
    if (auto* bow = v->GetComponent<PlayerArcherView>()) bow->SetEnabled(false);
    v->gameObject().AddComponent<PlayerApproachView>()->playerView = v;
    return v;
  }
};

}  // namespace battle_test
