// Tweens: the tweening package's entry points. Each call creates a tween in the current world's
// TweenSystem; it starts at the next tween update (this frame's, when made during Update), takes
// its start values when its delay has passed and uses DEFAULT_EASE unless told otherwise.
#pragma once

#include <functional>
#include <utility>

#include "platform/scene/math.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace zen {

class Object;
class Transform;

class Tweens {
 public:
  static constexpr Ease DEFAULT_EASE = Ease::OutQuad;

  // Transform tweens; the transform is the target.
  static Tween Move(Transform* t, const Vec3& to, float duration);
  static Tween MoveX(Transform* t, float to, float duration);
  static Tween MoveY(Transform* t, float to, float duration);
  static Tween MoveZ(Transform* t, float to, float duration);
  static Tween LocalMove(Transform* t, const Vec3& to, float duration);
  static Tween LocalMoveX(Transform* t, float to, float duration);
  static Tween LocalMoveY(Transform* t, float to, float duration);
  static Tween LocalMoveZ(Transform* t, float to, float duration);
  /// World rotation to Euler angles (degrees).
  static Tween Rotate(Transform* t, const Vec3& euler, float duration,
                      RotateMode mode = RotateMode::Shortest);
  static Tween Rotate(Transform* t, const Quat& to, float duration);
  static Tween LocalRotate(Transform* t, const Vec3& euler, float duration,
                           RotateMode mode = RotateMode::Shortest);
  static Tween LocalRotate(Transform* t, const Quat& to, float duration);
  /// Local scale.
  static Tween Scale(Transform* t, const Vec3& to, float duration);
  static Tween Scale(Transform* t, float uniform, float duration) {
    return Scale(t, Vec3{uniform, uniform, uniform}, duration);
  }
  /// World position to `to` in `jumps` hops reaching `power` above the straight path.
  static Tween Jump(Transform* t, const Vec3& to, float power, int jumps, float duration);
  static Tween LocalJump(Transform* t, const Vec3& to, float power, int jumps, float duration);
  /// Swings the local position (or scale) by `punch` and back to where it was.
  static Tween PunchPosition(Transform* t, const Vec3& punch, float duration, int vibrato = 10,
                             float elasticity = 1);
  static Tween PunchScale(Transform* t, const Vec3& punch, float duration, int vibrato = 10,
                          float elasticity = 1);
  /// Random offsets of the local position up to `strength` per axis, fading out, ending where it was.
  static Tween ShakePosition(Transform* t, const Vec3& strength, float duration);

  /// Any value through a getter and a setter. With a target, the tween belongs to it and stops
  /// without calling the setter once the target is destroyed.
  template <class G, class S>
  static Tween To(Object* target, G getter, S setter, float to, float duration);
  template <class G, class S>
  static Tween To(Object* target, G getter, S setter, const Vec2& to, float duration);
  template <class G, class S>
  static Tween To(Object* target, G getter, S setter, const Vec3& to, float duration);
  template <class G, class S>
  static Tween To(Object* target, G getter, S setter, const Color& to, float duration);

  /// Calls `fn` after `seconds`.
  static Tween DelayedCall(float seconds, std::function<void()> fn);
  /// An empty sequence, optionally belonging to `target`.
  static Sequence NewSequence(Object* target = nullptr);

  /// Kills the tweens and sequences whose target is `target`; answers how many.
  static int Kill(Object* target, bool complete = false);
  static int KillAll(bool complete = false);
  /// Completes the tweens of `target`.
  static int Complete(Object* target);
  /// Active tweens of `target` (all active tweens with nullptr).
  static int Count(Object* target = nullptr);
  static bool IsTweening(Object* target) { return Count(target) > 0; }

 private:
  static Tween MakeValue(Object* target, int components, const Vec4& to, float duration,
                         std::function<Vec4()> get, std::function<void(const Vec4&)> set);
};

template <class G, class S>
Tween Tweens::To(Object* target, G getter, S setter, float to, float duration) {
  return MakeValue(
      target, 1, {to, 0, 0, 0}, duration,
      [g = std::move(getter)] {
        return Vec4{float(g()), 0, 0, 0};
      },
      [s = std::move(setter)](const Vec4& v) { s(v.x); });
}

template <class G, class S>
Tween Tweens::To(Object* target, G getter, S setter, const Vec2& to, float duration) {
  return MakeValue(
      target, 2, {to.x, to.y, 0, 0}, duration,
      [g = std::move(getter)] {
        Vec2 v = g();
        return Vec4{v.x, v.y, 0, 0};
      },
      [s = std::move(setter)](const Vec4& v) {
        s(Vec2{v.x, v.y});
      });
}

template <class G, class S>
Tween Tweens::To(Object* target, G getter, S setter, const Vec3& to, float duration) {
  return MakeValue(
      target, 3, {to.x, to.y, to.z, 0}, duration,
      [g = std::move(getter)] {
        Vec3 v = g();
        return Vec4{v.x, v.y, v.z, 0};
      },
      [s = std::move(setter)](const Vec4& v) {
        s(Vec3{v.x, v.y, v.z});
      });
}

template <class G, class S>
Tween Tweens::To(Object* target, G getter, S setter, const Color& to, float duration) {
  return MakeValue(
      target, 4, {to.r, to.g, to.b, to.a}, duration,
      [g = std::move(getter)] {
        Color c = g();
        return Vec4{c.r, c.g, c.b, c.a};
      },
      [s = std::move(setter)](const Vec4& v) {
        s(Color{v.x, v.y, v.z, v.w});
      });
}

}  // namespace zen
