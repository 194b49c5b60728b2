/*
 * Runs timed animations as coroutines that write one step, wait a frame and test whether to go on.
 * Most of them turn frame times into a fraction with Progress and blend with LerpTo or SlerpTo.
 * Transform targets are held through references and tested again after each wait, because the
 * object may be destroyed between frames. The colour and text routines write through callbacks
 * instead and have no such test.
 */
#include "util/actions.h"

#include <cmath>

#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "util/noise.h"

namespace {

// Progress of a reference routine. The elapsed time is summed in double, and a sum within float
// round-off of the duration counts as reaching it, so the end frame is the one on which the frame times
// add up to the duration (five steps of 0.02 make 0.1), not one later.
struct Progress {
  double elapsed = 0;
  float duration;
  explicit Progress(float d) : duration(d) {}
  float Advance(float dt) {
    elapsed += dt;
    // A zero or negative duration completes on the first step, which also keeps the division below
    // away from zero.
    if (duration <= 0 || elapsed >= double(duration) * (1 - 1e-6)) return 1.f;
    return float(elapsed / duration);
  }
};

// Returns b itself at the end, so round-off in the interpolation can't leave the target slightly
// short of it.
zen::Vec3 LerpTo(const zen::Vec3& a, const zen::Vec3& b, float t) {
  return t >= 1 ? b : zen::Lerp(a, b, zen::Clamp01(t));
}
zen::Color LerpTo(const zen::Color& a, const zen::Color& b, float t) {
  return t >= 1 ? b : zen::Lerp(a, b, zen::Clamp01(t));
}
zen::Quat SlerpTo(const zen::Quat& a, const zen::Quat& b, float t) {
  return t >= 1 ? b : zen::Slerp(a, b, zen::Clamp01(t));
}

// Local position from its start to `position`, progress advanced by `step()` each frame.
template <class StepFn>
zen::Routine MoveLocal(zen::Ref<zen::Transform> target, zen::Vec3 position, float duration, StepFn step) {
  if (!target) co_return;
  zen::Vec3 start = target->localPosition();
  Progress p(duration);
  for (;;) {
    float t = p.Advance(step());
    target->SetLocalPosition(LerpTo(start, position, t));
    co_await zen::NextFrame{};
    if (t >= 1 || !target) co_return;
  }
}

// A null object gives an empty reference, which makes the routines return before their first
// write.
zen::Ref<zen::Transform> TransformOf(zen::GameObject* obj) {
  return obj ? zen::Ref<zen::Transform>(&obj->transform()) : zen::Ref<zen::Transform>();
}

// These wrappers give both clocks the same call form, so MoveLocal can take either as its step.
float FrameTime() { return zen::Time::deltaTime(); }
float FixedTime() { return zen::Time::fixedDeltaTime(); }

}  // namespace

zen::Routine Actions::ZoomTo(zen::GameObject* obj, zen::Vec3 scale, float duration) {
  zen::Ref<zen::Transform> target = TransformOf(obj);
  if (!target) co_return;
  zen::Vec3 start = target->localScale();
  Progress p(duration);
  for (;;) {
    float t = p.Advance(FrameTime());
    target->SetLocalScale(LerpTo(start, scale, t));
    co_await zen::NextFrame{};
    if (t >= 1 || !target) co_return;
  }
}

zen::Routine Actions::Move(zen::GameObject* obj, zen::Vec3 position, float duration) {
  return MoveLocal(TransformOf(obj), position, duration, FrameTime);
}

zen::Routine Actions::Move(zen::Transform* trans, zen::Vec3 position, float duration) {
  return MoveLocal(zen::Ref<zen::Transform>(trans), position, duration, FrameTime);
}

// With a fixed step of 0.02 and a duration of 1, the move takes 50 frames whatever the frame rate.
zen::Routine Actions::MoveWithFixedTime(zen::GameObject* obj, zen::Vec3 position, float duration) {
  return MoveLocal(TransformOf(obj), position, duration, FixedTime);
}

zen::Routine Actions::RotateTo(zen::GameObject* obj, zen::Vec3 target, float duration) {
  zen::Ref<zen::Transform> tr = TransformOf(obj);
  if (!tr) co_return;
  zen::Quat goal = zen::Quat::Euler(target);
  Progress p(duration);
  for (;;) {
    float t = p.Advance(FrameTime());
    // Blends from the current rotation, not a saved start, so the fractions compound: over four
    // equal frames the remaining turn shrinks to 3/4, 3/8, 3/32 and then 0.
    tr->SetLocalRotation(SlerpTo(tr->localRotation(), goal, t));
    co_await zen::NextFrame{};
    if (t >= 1 || !tr) co_return;
  }
}

zen::Routine Actions::RotateTo(zen::GameObject* obj, zen::Quat target, float duration) {
  zen::Ref<zen::Transform> tr = TransformOf(obj);
  if (!tr) co_return;
  // Read once, so the turn is even over time. It's a world rotation, unlike in the Euler form, so
  // a turning parent doesn't carry the object along meanwhile.
  zen::Quat start = tr->rotation();
  Progress p(duration);
  for (;;) {
    float t = p.Advance(FrameTime());
    tr->SetRotation(SlerpTo(start, target, t));
    co_await zen::NextFrame{};
    if (t >= 1 || !tr) co_return;
  }
}

zen::Routine Actions::RotateAlways(zen::GameObject* g, zen::Vec3 rotateDirection, float speed) {
  zen::Ref<zen::Transform> tr = TransformOf(g);
  while (tr) {
    float angle = speed * FrameTime();
    // The factor order matters: with the new turn on the right it happens about the object's own
    // axes, on the left it would be about the parent's.
    if (angle != 0) tr->SetLocalRotation(tr->localRotation() * zen::Quat::AngleAxis(angle, rotateDirection));
    co_await zen::NextFrame{};
  }
}

zen::Routine Actions::Jump(zen::Transform* t, zen::Vec3 startPosition, zen::Vec3 endPosition,
                           float jumpDuration, float jumpHeight) {
  zen::Ref<zen::Transform> tr(t);
  if (!tr) co_return;
  Progress p(jumpDuration);
  for (;;) {
    float k = p.Advance(FrameTime());
    float c = zen::Clamp01(k);
    // The arc peaks halfway: at height 2 it adds 2 at c = 0.5 and about 1.41 at c = 0.25. The max
    // removes a tiny negative sine that an approximate pi can give at the end.
    float arc = std::max(0.f, std::sin(c * zen::kPi)) * jumpHeight;
    zen::Vec3 ground = LerpTo(startPosition, endPosition, k);
    tr->SetLocalPosition(k >= 1 ? endPosition : ground + zen::Vec3::Up() * arc);
    co_await zen::NextFrame{};
    if (k >= 1 || !tr) co_return;
  }
}

zen::Routine Actions::JumpTo(zen::Transform* t, zen::Vec3 startPosition, zen::Vec3 endPosition,
                             float jumpDuration, float jumpHeight) {
  return Jump(t, startPosition, endPosition, jumpDuration, jumpHeight);
}

zen::Routine Actions::DoShake(zen::GameObject* g, float duration, float magnitude, float shakingSpeed) {
  zen::Ref<zen::Transform> tr = TransformOf(g);
  if (!tr) co_return;
  float elapsed = 0;
  zen::Vec3 saved = tr->localPosition();
  // A random offset into the noise, so that separate shakes don't repeat the same path.
  float r = zen::Random::Range(-1000.f, 1000.f);
  while (elapsed < duration) {
    elapsed += FrameTime();
    // The loop is entered only while elapsed is below duration, so duration is positive here. p
    // may pass 1 on the final step, where the clamp holds the damper at 0.
    float p = elapsed / duration;
    // Gives 1 up to p = 0.5, then 0.5 at p = 0.75 and 0 at p = 1.
    float damper = 1.f - zen::Clamp01(2.f * p - 1.f);
    float a = r + p * shakingSpeed;
    float x = (2.f * Util::Noise::GetNoise(a, 0, 0) - 1.f) * damper * magnitude;
    // Feeds the offset into another noise axis than x does, so the two directions don't move in
    // lockstep.
    float y = (2.f * Util::Noise::GetNoise(0, a, 0) - 1.f) * damper * magnitude;
    tr->SetLocalPosition({x, y, saved.z});
    co_await zen::NextFrame{};
    if (!tr) co_return;
  }
  float back = zen::Clamp01(duration);
  tr->SetLocalPosition(back >= 1 ? saved : zen::Lerp(tr->localPosition(), saved, back));
  co_await zen::NextFrame{};
}

zen::Routine Actions::FadeTo(ColorAccess colour, float aValue, float duration) {
  if (!colour.get || !colour.set) co_return;
  zen::Color start = colour.get();
  zen::Color goal = start.WithAlpha(aValue);
  Progress p(duration);
  for (;;) {
    float t = p.Advance(FrameTime());
    // Writes the whole colour from the saved start, so a red, green or blue change made elsewhere
    // during the fade is overwritten.
    colour.set(LerpTo(start, goal, t));
    co_await zen::NextFrame{};
    if (t >= 1) co_return;
  }
}

zen::Routine Actions::ChangeColor(ColorAccess colour, zen::Color targetColor, float duration) {
  if (!colour.get || !colour.set) co_return;
  Progress p(duration);
  for (;;) {
    float t = p.Advance(FrameTime());
    // Reads the colour afresh each frame, so changes made elsewhere are blended in rather than
    // discarded.
    colour.set(LerpTo(colour.get(), targetColor, t));
    co_await zen::NextFrame{};
    if (t >= 1) co_return;
  }
}

zen::Routine Actions::Count(TextSink text, int count, float duration) {
  if (!text) co_return;
  Progress p(duration);
  for (;;) {
    float t = p.Advance(FrameTime());
    // Truncates while running: count 10 at t = 0.35 shows 3. The last frame uses the integer
    // itself, since a float can't hold every large count exactly.
    int shown = t >= 1 ? count : int(zen::Lerp(0.f, float(count), zen::Clamp01(t)));
    text(std::to_string(shown));
    co_await zen::NextFrame{};
    if (t >= 1) co_return;
  }
}
