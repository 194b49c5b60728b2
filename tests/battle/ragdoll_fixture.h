// Real soldiers on a ground slab with physics and the game's layers, for hits and falls; each
// soldier carries its unit core, hit colliders, animation-event receiver and ragdoll behaviour.
#pragma once

#include <string>
#include <vector>

#include "battle/hit_collider.h"
#include "battle/player_anim_event.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/soldier_builder.h"
#include "battle_fixture.h"
#include "core/layers.h"
#include "levels/game_layers.h"
#include "platform/physics/box_collider.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/messages.h"
#include "platform/scene/resources.h"

namespace battle_test {

/// Counts the unit messages that the ragdoll and the hits send.
class MessageLog : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t) {
    t.Add("OnFall", &MessageLog::OnFall);
    t.Add("OnFullRecovery", &MessageLog::OnFullRecovery);
    t.Add("OnReadyToHit", &MessageLog::OnReadyToHit);
  }
  void OnFall() { ++falls; }
  void OnFullRecovery() { ++recoveries; }
  void OnReadyToHit() { ++readyToHit; }
  int falls = 0, recoveries = 0, readyToHit = 0;
};

class RagdollFixture : public BattleFixture {
 protected:
  static constexpr float kHalf = 6;  // the ground slab is 12 x 12

  RagdollFixture() {
    ConfigureGameLayers();
    zen::Resources::ClearAll();
    RegisterSoldierTemplates();
    zen::GameObject* ground = zen::GameObject::Create("Ground");
    ground->SetLayer(Layers::GROUND);
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<zen::BoxCollider>()->SetSize({2 * kHalf, 1, 2 * kHalf});
  }
  ~RagdollFixture() override { zen::Resources::ClearAll(); }

  /// A soldier of `troop` cloned from its template at `at`, facing +z, in its side's list.
  PlayerView* Soldier(bool self, zen::Vec3 at, const std::string& troop = "Swordsman") {
    zen::GameObject* t = zen::Resources::Load(SoldierBuilder::PathOf(troop));
    EXPECT_NE(t, nullptr) << troop;
    if (!t) return nullptr;
    PlayerView::AttachTo(*t);
    zen::GameObject* go = world->Instantiate(*t);
    go->transform().SetPosition(at);
    PlayerView* v = go->GetComponent<PlayerView>();
    v->self = self;
    go->AddComponent<MessageLog>();
    (self ? players->selfPlayers : players->opponentPlayerViews).emplace_back(v);
    return v;
  }

  /// A dead-zone trigger box on layer DEAD.
  void DeadZone(zen::Vec3 center, zen::Vec3 size) {
    zen::GameObject* go = zen::GameObject::Create("DeadZone");
    go->SetLayer(Layers::DEAD);
    go->transform().SetPosition(center);
    auto* box = go->AddComponent<zen::BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(true);
  }

  static MessageLog& Log(PlayerView& v) { return *v.GetComponent<MessageLog>(); }
  static PlayerPuppetBehaviour& Behaviour(PlayerView& v) { return *v.playerPuppetBehaviour; }
  static zen::Transform& Hips(PlayerView& v) { return *v.puppet->muscles()[0].transform; }
  static float Tilt(PlayerView& v) { return v.playerPuppetBehaviour->centerOfMass.angle(); }
};

}  // namespace battle_test
