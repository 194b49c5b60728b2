// One pooled tween record. Only the tween system and the handles read it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/math.h"
#include "platform/scene/object.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace zen {
class Transform;
}

namespace zen::internal {

enum class TweenKind : uint8_t {
  Position,
  LocalPosition,
  Rotation,
  LocalRotation,
  LocalScale,
  Jump,
  LocalJump,
  PunchPosition,
  PunchScale,
  ShakePosition,
  Value,
  Callback,
  Sequence,
};

struct SequenceChild {
  uint32_t index;
  double start;
};

struct TweenData {
  static constexpr uint32_t NONE = 0xffffffffu;

  uint32_t generation = 1;
  uint32_t index = NONE;  // own slot
  bool alive = false;
  TweenKind kind = TweenKind::Value;
  uint8_t axisMask = 7;    // position tweens: which of x, y, z move
  uint8_t components = 1;  // value tweens: 1..4 floats
  Ref<Object> target;
  bool hasTarget = false;
  Ref<Object> link;  // see Tween::SetLink
  bool hasLink = false;
  Transform* transform = nullptr;  // valid while target (the same transform) is alive

  Vec4 input;  // end value (or punch, strength) as given
  Vec4 start, end;
  Quat inputRotation, startRotation, endRotation;
  RotateMode rotateMode = RotateMode::Shortest;

  double position = 0;  // seconds since the tween's clock began, delay included
  float delay = 0;
  float duration = 0;
  int loops = 1;
  int lastLoop = -1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  float overshoot = -1;
  float period = 0;
  float jumpPower = 0;
  int jumps = 1;
  int vibrato = 10;
  float elasticity = 1;
  UpdateClock clock = UpdateClock::Scaled;
  bool relative = false;
  bool speedBased = false;
  bool started = false;
  bool completed = false;
  bool paused = false;
  uint32_t parent = NONE;

  std::function<Vec4()> getter;
  std::function<void(const Vec4&)> setter;
  std::function<void()> onStart, onUpdate, onComplete, onKill;

  std::vector<SequenceChild> children;  // sorted by start
  double lastAppendStart = 0;

  /// Back to the state of a free slot, keeping the generation and the children's capacity.
  void Clear() {
    uint32_t g = generation, i = index;
    std::vector<SequenceChild> kids = std::move(children);
    kids.clear();
    *this = TweenData{};
    generation = g;
    index = i;
    children = std::move(kids);
  }
};

}  // namespace zen::internal
