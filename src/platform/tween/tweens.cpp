/*
 * Turns each entry point into one record in the current world's TweenSystem. A factory asks Create
 * for a handle, resolves it with Find and writes the goal and the settings of that kind into the
 * record; the system reads those fields later, when it advances the tween. Transform factories
 * share Make, rotations add MakeRotation on top, and the templated To overloads arrive in
 * MakeValue.
 */
#include "platform/tween/tweens.h"

#include "platform/scene/log.h"
#include "platform/scene/transform.h"
#include "platform/tween/internal/tween_data.h"
#include "platform/tween/tween_system.h"

namespace zen {

using internal::TweenData;
using internal::TweenKind;

namespace {

Vec4 V4(const Vec3& v) { return {v.x, v.y, v.z, 0}; }

// A transform tween; a missing transform answers an ended handle.
Tween Make(TweenKind kind, Transform* t, const Vec4& input, float duration, uint8_t axisMask = 7) {
  // The test comes before Get, so a null transform neither creates the system nor takes a record.
  // Callers that add fields must test Find's answer, because the handle they hold may be this
  // ended one.
  if (!t) {
    Log::Warning("Tweens: no transform to tween");
    return Tween();
  }
  TweenSystem& sys = TweenSystem::Get();
  Tween tw = sys.Create(kind, t, duration);
  TweenData* d = sys.Find(tw);
  // Find needs no test here: the handle was created just above.
  d->transform = t;
  d->input = input;
  // One bit per axis: 1 is x, 2 is y, 4 is z, and the default 7 is all three. MoveY(t, 5, d)
  // stores input {0, 5, 0, 0} with mask 2, so the zeros are fillers and not goals.
  d->axisMask = axisMask;
  return tw;
}

Tween MakeRotation(TweenKind kind, Transform* t, const Vec3& euler, const Quat& q, float duration,
                   RotateMode mode) {
  // The goal is kept in two forms, Euler angles in input and a quaternion in inputRotation, and
  // both must describe the same rotation.
  Tween tw = Make(kind, t, V4(euler), duration);
  if (TweenData* d = TweenSystem::Get().Find(tw)) {
    d->inputRotation = q;
    d->rotateMode = mode;
  }
  return tw;
}

}  // namespace

Tween Tweens::Move(Transform* t, const Vec3& to, float d) { return Make(TweenKind::Position, t, V4(to), d); }
Tween Tweens::MoveX(Transform* t, float to, float d) {
  return Make(TweenKind::Position, t, {to, 0, 0, 0}, d, 1);
}
Tween Tweens::MoveY(Transform* t, float to, float d) {
  return Make(TweenKind::Position, t, {0, to, 0, 0}, d, 2);
}
Tween Tweens::MoveZ(Transform* t, float to, float d) {
  return Make(TweenKind::Position, t, {0, 0, to, 0}, d, 4);
}
Tween Tweens::LocalMove(Transform* t, const Vec3& to, float d) {
  return Make(TweenKind::LocalPosition, t, V4(to), d);
}
Tween Tweens::LocalMoveX(Transform* t, float to, float d) {
  return Make(TweenKind::LocalPosition, t, {to, 0, 0, 0}, d, 1);
}
Tween Tweens::LocalMoveY(Transform* t, float to, float d) {
  return Make(TweenKind::LocalPosition, t, {0, to, 0, 0}, d, 2);
}
Tween Tweens::LocalMoveZ(Transform* t, float to, float d) {
  return Make(TweenKind::LocalPosition, t, {0, 0, to, 0}, d, 4);
}

Tween Tweens::Rotate(Transform* t, const Vec3& euler, float d, RotateMode mode) {
  return MakeRotation(TweenKind::Rotation, t, euler, Quat::Euler(euler), d, mode);
}
Tween Tweens::Rotate(Transform* t, const Quat& to, float d) {
  // A quaternion goal has its Euler form derived from it, and the mode is fixed at Shortest since
  // the caller gives no turn direction.
  return MakeRotation(TweenKind::Rotation, t, to.EulerAngles(), to, d, RotateMode::Shortest);
}
Tween Tweens::LocalRotate(Transform* t, const Vec3& euler, float d, RotateMode mode) {
  return MakeRotation(TweenKind::LocalRotation, t, euler, Quat::Euler(euler), d, mode);
}
Tween Tweens::LocalRotate(Transform* t, const Quat& to, float d) {
  return MakeRotation(TweenKind::LocalRotation, t, to.EulerAngles(), to, d, RotateMode::Shortest);
}

Tween Tweens::Scale(Transform* t, const Vec3& to, float d) {
  return Make(TweenKind::LocalScale, t, V4(to), d);
}

Tween Tweens::Jump(Transform* t, const Vec3& to, float power, int jumps, float d) {
  Tween tw = Make(TweenKind::Jump, t, V4(to), d);
  if (TweenData* data = TweenSystem::Get().Find(tw)) {
    data->jumpPower = power;
    // At least one hop is stored: 0 or -3 becomes 1, while 3 stays 3.
    data->jumps = jumps < 1 ? 1 : jumps;
  }
  return tw;
}

Tween Tweens::LocalJump(Transform* t, const Vec3& to, float power, int jumps, float d) {
  Tween tw = Make(TweenKind::LocalJump, t, V4(to), d);
  if (TweenData* data = TweenSystem::Get().Find(tw)) {
    data->jumpPower = power;
    data->jumps = jumps < 1 ? 1 : jumps;
  }
  return tw;
}

Tween Tweens::PunchPosition(Transform* t, const Vec3& punch, float d, int vibrato, float elasticity) {
  Tween tw = Make(TweenKind::PunchPosition, t, V4(punch), d);
  if (TweenData* data = TweenSystem::Get().Find(tw)) {
    data->vibrato = vibrato;
    data->elasticity = elasticity;
  }
  return tw;
}

Tween Tweens::PunchScale(Transform* t, const Vec3& punch, float d, int vibrato, float elasticity) {
  Tween tw = Make(TweenKind::PunchScale, t, V4(punch), d);
  if (TweenData* data = TweenSystem::Get().Find(tw)) {
    data->vibrato = vibrato;
    data->elasticity = elasticity;
  }
  return tw;
}

Tween Tweens::ShakePosition(Transform* t, const Vec3& strength, float d) {
  return Make(TweenKind::ShakePosition, t, V4(strength), d);
}

Tween Tweens::MakeValue(Object* target, int components, const Vec4& to, float duration,
                        std::function<Vec4()> get, std::function<void(const Vec4&)> set) {
  TweenSystem& sys = TweenSystem::Get();
  Tween tw = sys.Create(TweenKind::Value, target, duration);
  TweenData* d = sys.Find(tw);
  // The count is 1 to 4, from the To overloads, and says how much of the Vec4 is in use: a Vec2
  // goal (3, 5) arrives as {3, 5, 0, 0} with 2.
  d->components = uint8_t(components);
  d->input = to;
  d->getter = std::move(get);
  d->setter = std::move(set);
  return tw;
}

Tween Tweens::DelayedCall(float seconds, std::function<void()> fn) {
  TweenSystem& sys = TweenSystem::Get();
  // The tween has no length of its own, so the delay is the whole wait: with 2.5 seconds, fn is
  // the completion callback of a zero-length tween delayed by 2.5. It has no target, so it belongs
  // to no object.
  Tween tw = sys.Create(TweenKind::Callback, nullptr, 0);
  tw.SetDelay(seconds);
  tw.OnComplete(std::move(fn));
  return tw;
}

Sequence Tweens::NewSequence(Object* target) { return TweenSystem::Get().CreateSequence(target); }

int Tweens::Kill(Object* target, bool complete) {
  World* w = World::Current();
  // Looks the system up instead of calling Get, which would create it just to find nothing to
  // kill. Without a world or a system the answer is 0; KillAll and Count do the same.
  TweenSystem* s = w ? w->GetSubsystem<TweenSystem>() : nullptr;
  return s ? s->KillTarget(target, complete) : 0;
}

int Tweens::KillAll(bool complete) {
  World* w = World::Current();
  TweenSystem* s = w ? w->GetSubsystem<TweenSystem>() : nullptr;
  return s ? s->KillAll(complete) : 0;
}

int Tweens::Complete(Object* target) { return Kill(target, true); }

int Tweens::Count(Object* target) {
  World* w = World::Current();
  TweenSystem* s = w ? w->GetSubsystem<TweenSystem>() : nullptr;
  return s ? s->CountTarget(target) : 0;
}

}  // namespace zen
