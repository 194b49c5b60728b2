// A world with the soldier templates registered, and helpers to reach a soldier's parts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/soldier_builder.h"
#include "battle/soldier_look.h"
#include "battle/troop_roster_data.h"
#include "platform/anim/animator.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace battle_test {

class SoldierFixture : public ::testing::Test {
 protected:
  // The world is made current and old registrations are cleared before the templates are
  // registered, so each test builds its templates afresh in its own world.
  SoldierFixture() {
    zen::Time::Reset();
    world = std::make_unique<zen::World>();
    world->MakeCurrent();
    zen::Resources::ClearAll();
    RegisterSoldierTemplates();
  }
  // Runs before the world member is destroyed, so the registered templates are dropped while their
  // world still exists.
  ~SoldierFixture() override { zen::Resources::ClearAll(); }

  static const TroopRosterData& roster() { return TroopRosterData::Get(); }

  zen::GameObject* Template(const std::string& name) {
    return zen::Resources::Load(SoldierBuilder::PathOf(name));
  }

  // An unknown name fails the test but does not stop it; null comes back, so callers should check
  // before using the result. The position is applied after instantiation, to the unit's root.
  zen::GameObject* Spawn(const std::string& name, const zen::Vec3& at = {}) {
    zen::GameObject* t = Template(name);
    EXPECT_NE(t, nullptr) << name;
    if (!t) return nullptr;
    zen::GameObject* u = world->Instantiate(*t);
    u->transform().SetPosition(at);
    return u;
  }

  static SoldierLook* Look(zen::GameObject& unit) { return unit.GetComponentInChildren<SoldierLook>(true); }
  static zen::Transform* Part(zen::GameObject& unit, const char* path) { return unit.transform().Find(path); }

  std::unique_ptr<zen::World> world;
};

}  // namespace battle_test
