// Animation and tween figures: an army's worth of animators sampled per frame, a field of
// tweens advanced per frame, and the heap allocations of those frames.
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_system.h"
#include "platform/tween/tweens.h"

namespace {

// Both sizes are repeated as text in the figure name "anim.sample_400x12.ms", so a change to
// either needs a new name there.
constexpr int kSoldiers = 400;
constexpr int kBones = 12;

// A looping run cycle over a chain of bones, with two events per loop.
std::shared_ptr<zen::AnimatorController> RunController() {
  auto run = std::make_shared<zen::AnimationClip>("Run", true);
  auto idle = std::make_shared<zen::AnimationClip>("Idle", true);
  std::string path;
  for (int b = 0; b < kBones; ++b) {
    // The path grows by one level per bone, so b = 2 gives "B0/B1/B2". It has to match the names
    // and nesting of the objects built in anim_soldiers, or the curves have no bone to drive.
    path += (b ? "/B" : "B") + std::to_string(b);
    for (int k = 0; k <= 4; ++k) {
      // Five keys cover 0 to 1, and the odd ones add the swing. Bone 3 of the run turns 3, 13, 3,
      // 13, 3 degrees, so its rotation ends where it began and the loop closes without a jump.
      float t = k * 0.25f;
      run->Rotation(path, t, zen::Quat::AngleAxis(10.f * float(k % 2) + float(b), zen::Vec3::Right()));
      idle->Rotation(path, t, zen::Quat::AngleAxis(2.f * float(k % 2), zen::Vec3::Up()));
    }
    run->Position(path, 0, {0, 0.1f, 0}).Position(path, 1, {0, 0.12f, 0});
  }
  run->AddEvent(0.3f, "Step").AddEvent(0.8f, "Step");
  auto c = std::make_shared<zen::AnimatorController>("Soldier");
  c->AddBool("Running").AddState("Idle", idle).AddState("Run", run);
  c->AddTransition("Idle", "Run").If("Running").Duration(0.2f);
  c->AddTransition("Run", "Idle").IfNot("Running").Duration(0.2f);
  return c;
}

}  // namespace

ZEN_FIGURE(anim_soldiers) {
  // Figures run one after another in one process, so the static clock is reset before the world is
  // built.
  zen::Time::Reset();
  zen::World w;
  auto controller = RunController();
  std::vector<zen::Animator*> animators;
  for (int s = 0; s < kSoldiers; ++s) {
    zen::GameObject* root = zen::GameObject::Create("Soldier");
    zen::Transform* parent = &root->transform();
    for (int b = 0; b < kBones; ++b)
      parent = &zen::GameObject::Create("B" + std::to_string(b), parent)->transform();
    animators.push_back(root->AddComponent<zen::Animator>(controller));
  }
  for (int i = 0; i < 10; ++i) w.Frame(1.f / 60);  // bind and settle
  for (size_t i = 0; i < animators.size(); i += 2)
    animators[i]->SetBool("Running", true);  // half cross-fading
  // Timing the animation pass by itself keeps the rest of Frame out of the figure. No Frame runs
  // inside the timed call, so it sets deltaTime itself.
  auto* system = w.GetSubsystem<zen::AnimationSystem>();
  double sec = zen::bench::MedianSeconds(31, [&] {
    zen::Time::MutableState().deltaTime = 1.f / 60;
    system->AfterUpdate();
  });
  zen::bench::Report("anim.sample_400x12.ms", sec * 1e3, "ms");
  long long before = zen::bench::AllocationCount();
  for (int i = 0; i < 60; ++i) w.Frame(1.f / 60);
  zen::bench::Report("anim.frame_allocations", double(zen::bench::AllocationCount() - before) / 60,
                     "allocs/frame");
}

ZEN_FIGURE(tween_field) {
  constexpr int kCount = 2000;
  zen::Time::Reset();
  zen::World w;
  w.GetOrAddSubsystem<zen::TweenSystem>();
  std::vector<zen::Transform*> objects;
  for (int i = 0; i < kCount; ++i) objects.push_back(&zen::GameObject::Create("t")->transform());
  // One frame and 31 timed advances add up to about 0.53 s, less than the 1 s duration, so all
  // 2000 tweens are still moving throughout the timing.
  for (int i = 0; i < kCount; ++i)
    zen::Tweens::LocalMove(objects[size_t(i)], {1, 2, 3}, 1).SetLoops(-1, zen::LoopType::Yoyo);
  w.Frame(1.f / 60);
  auto& system = *w.GetSubsystem<zen::TweenSystem>();
  double sec = zen::bench::MedianSeconds(31, [&] { system.Advance(zen::UpdateClock::Scaled, 1.f / 60); });
  zen::bench::Report("tween.advance_2000.ms", sec * 1e3, "ms");
  // Steady churn: short tweens finishing and new ones made from the pool every frame.
  zen::Tweens::KillAll();
  auto churn = [&] {
    // At 1/60 s a frame a 0.05 s tween lasts about three frames, so roughly 300 are alive at once.
    for (int i = 0; i < 100; ++i) zen::Tweens::Scale(objects[size_t(i)], 2, 0.05f);
    w.Frame(1.f / 60);
  };
  // Ten frames outlast that lifetime several times over, so tweens are already finishing as fast
  // as they start when counting begins.
  for (int i = 0; i < 10; ++i) churn();
  long long before = zen::bench::AllocationCount();
  for (int i = 0; i < 60; ++i) churn();
  zen::bench::Report("tween.churn_frame_allocations", double(zen::bench::AllocationCount() - before) / 60,
                     "allocs/frame");
}
