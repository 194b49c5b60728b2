// Shared set-up of the animation tests: a small rig, an event recorder and clip helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace zen::test {

/// Records the animation events it receives, in order.
class EventLog : public Behaviour {
 public:
  static void RegisterMessages(MessageTable& t) {
    t.Add("Hit", &EventLog::Hit);
    t.Add("Step", &EventLog::Step);
    t.Add("Count", &EventLog::Count);
    t.Add("Say", &EventLog::Say);
  }
  void Hit() { calls.push_back("Hit"); }
  void Step() { calls.push_back("Step"); }
  void Count(int n) { calls.push_back("Count" + std::to_string(n)); }
  void Say(std::string s) { calls.push_back("Say:" + s); }
  int CountOf(const std::string& name) const { return int(std::count(calls.begin(), calls.end(), name)); }
  std::vector<std::string> calls;
};

/// A unit-like rig: Soldier / Hips / Arm, with an animator and an event recorder on the root.
class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    root = GameObject::Create("Soldier");
    hips = GameObject::Create("Hips", &root->transform());
    arm = GameObject::Create("Arm", &hips->transform());
    events = root->AddComponent<EventLog>();
  }

  Animator* MakeAnimator(std::shared_ptr<AnimatorController> c) {
    controller = std::move(c);
    return root->AddComponent<Animator>(controller);
  }

  /// A clip that holds the hips at x for its whole length.
  static std::shared_ptr<AnimationClip> Hold(const char* name, float x, float length = 1, bool loop = true) {
    auto c = std::make_shared<AnimationClip>(name, loop);
    c->Position("Hips", 0, {x, 0, 0}).Position("Hips", length, {x, 0, 0});
    return c;
  }

  float HipsX() const { return hips->transform().localPosition().x; }

  World world;
  GameObject* root = nullptr;
  GameObject* hips = nullptr;
  GameObject* arm = nullptr;
  EventLog* events = nullptr;
  std::shared_ptr<AnimatorController> controller;
};

}  // namespace zen::test
