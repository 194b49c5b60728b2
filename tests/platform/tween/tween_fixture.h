// Shared set-up of the tween tests: a world with its tween system and a few objects.
#pragma once

#include <gtest/gtest.h>

#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_system.h"
#include "platform/tween/tweens.h"

namespace zen::test {

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    world.GetOrAddSubsystem<TweenSystem>();
    a = GameObject::Create("a");
    b = GameObject::Create("b");
  }
  void TearDown() override { Time::Reset(); }
  /// Steps whole frames of `dt` for `seconds`.
  void Run(float seconds, float dt = 1.f / 64) {
    int frames = int(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) world.Frame(dt);
  }
  Transform* A() { return &a->transform(); }
  Transform* B() { return &b->transform(); }
  TweenSystem& system() { return *world.GetSubsystem<TweenSystem>(); }

  World world;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
};

}  // namespace zen::test
