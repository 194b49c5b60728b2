// Shared vectors and delays used across the game's components.
#pragma once

#include "core/delay.h"
#include "platform/scene/math.h"

/// Shared values: constant vectors and reusable delays. Never changed after start-up.
struct PV {
  static constexpr zen::Vec3 v_0_0_0{0, 0, 0};
  static constexpr zen::Vec3 v_90_0_0{90, 0, 0};
  static constexpr zen::Vec3 v_1_1_1{1, 1, 1};
  static constexpr zen::Vec3 v_1p2{1.2f, 1.2f, 1.2f};
  static constexpr zen::Vec3 v_2p2{2.2f, 2.2f, 2.2f};
  static constexpr zen::Vec3 v_0_m1_0{0, -1, 0};
  static constexpr zen::Vec3 v_0_m5_0{0, -5, 0};
  static constexpr zen::Vec3 v_m10_0_0{-10, 0, 0};
  static constexpr zen::Vec3 v_3p91_0_0{3.91f, 0, 0};
  static constexpr zen::Vec3 v_0_m30_0{0, -30, 0};
  static constexpr zen::Vec3 v_0_m450_0{0, -450, 0};
  static constexpr zen::Vec3 v_0_360_0{0, 360, 0};
  static constexpr zen::Vec3 v_0_20_0{0, 20, 0};

  static constexpr Delay wait_1s{1.f};
  /// Two seconds, despite its name: callers were tuned against this value.
  static constexpr Delay wait_3s{2.f};
  static constexpr Delay wait_4s{4.f};
  static constexpr Delay wait_p25s{0.25f};
  static constexpr Delay wait_p15s{0.15f};
  static constexpr Delay wait_p5s{0.5f};
};
