// The order of a frame (starts, fixed steps, updates, subsystems, routines, destroys), the
// subsystems it walks and loading a scene between frames.
#include <algorithm>

#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace zen {

namespace {
// The values index `phaseLists_` and are also the bit numbers that AddToPhases tests in `phases_`,
// so both must change together.
enum Phase { kFixed = 0, kUpdate = 1, kLate = 2 };
}  // namespace

void World::RunStarts() {
  // A batch that is not empty means this call came from inside a Start. Leaving here protects the
  // batch being walked.
  if (startQueue_.empty() || !startBatch_.empty()) return;  // not from inside a Start
  // Components enabled during a Start go into the emptied queue and wait for the next call.
  startBatch_.swap(startQueue_);
  for (size_t i = 0; i < startBatch_.size(); ++i) {
    Component* c = startBatch_[i].get();
    if (!c) continue;
    c->startQueued_ = false;
    // One that was disabled while waiting is dropped without Start; EnableComponent queues it
    // again later.
    if (c->started_ || !c->onEnableCalled_) continue;
    c->started_ = true;
    c->Start();
    if (c->IsAlive() && c->onEnableCalled_) AddToPhases(*c);
  }
  startBatch_.clear();
}

void World::RunPhase(int phase) {
  auto& list = phaseLists_[phase];
  // The length is fixed up front, so components added during the walk first run the next time this
  // phase does. Indexing survives reallocation, and null entries are components removed since the
  // last compaction.
  size_t n = list.size();
  switch (phase) {
    case kFixed:
      for (size_t i = 0; i < n; ++i)
        if (Component* c = list[i]) c->FixedUpdate();
      break;
    case kUpdate:
      for (size_t i = 0; i < n; ++i)
        if (Component* c = list[i]) c->Update();
      break;
    default:
      for (size_t i = 0; i < n; ++i)
        if (Component* c = list[i]) c->LateUpdate();
      break;
  }
}

void World::Frame(float dt) {
  auto& t = Time::MutableState();
  float clamped = std::min(std::max(dt, 0.f), t.maximumDeltaTime);
  t.frameCount++;
  t.unscaledDeltaTime = dt;
  t.unscaledTime += dt;
  // With dt 0.5, a maximum of 0.1 and a time scale of 0.5, deltaTime is 0.05 while the unscaled
  // time still advances by 0.5.
  t.deltaTime = clamped * t.timeScale;
  t.time += t.deltaTime;

  EachSubsystem([](Subsystem& s) { s.FrameBegin(); });
  RunStarts();

  fixedAccumulator_ += t.deltaTime;
  // Runs as many whole steps as the accumulated time holds. From an empty accumulator, 0.05 at a
  // step of 0.02 gives two steps and carries 0.01 over. The small tolerance keeps rounding from
  // delaying a step that is due. The step must be above zero or the loop would not end.
  while (fixedAccumulator_ + 1e-7 >= t.fixedDeltaTime) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    RunPhase(kFixed);
    EachSubsystem([](Subsystem& s) { s.FixedStep(); });
    ResumeRoutines(internal::WaitKind::FixedStep);
    t.inFixedStep = false;
  }

  RunPhase(kUpdate);
  ResumeRoutines(internal::WaitKind::NextFrame);
  EachSubsystem([](Subsystem& s) { s.AfterUpdate(); });
  RunPhase(kLate);
  EachSubsystem([](Subsystem& s) { s.AfterLateUpdate(); });
  EachSubsystem([](Subsystem& s) { s.Render(); });
  ResumeRoutines(internal::WaitKind::EndOfFrame);
  EachSubsystem([](Subsystem& s) { s.FrameEnd(); });

  ProcessDestroys();
  // Safe to move entries here, as this frame's phases and routine scans are over.
  CompactLists();
  if (pendingScene_ >= 0) {
    int idx = pendingScene_;
    DoSceneLoad(idx);
    pendingScene_ = -1;
  }
}

template <class F>
void World::EachSubsystem(F&& f) {
  // A counter, not a flag, because walks can nest. Additions are merged only when the outermost
  // walk ends, so inserting cannot invalidate a running loop.
  ++walkingSubsystems_;
  for (auto& entry : subsystems_) f(*entry.second);
  --walkingSubsystems_;
  if (walkingSubsystems_ == 0 && !pendingSubsystems_.empty()) MergeSubsystems();
}

void World::MergeSubsystems() {
  auto pending = std::move(pendingSubsystems_);
  pendingSubsystems_.clear();
  for (auto& [type, sub] : pending) AddSubsystem(std::move(sub), type);
}

void World::AddSubsystem(std::unique_ptr<Subsystem> s, std::type_index type) {
  if (walkingSubsystems_ > 0) {
    pendingSubsystems_.emplace_back(type, std::move(s));
    return;
  }
  int ord = s->order();
  // Inserts before the first subsystem with a higher order, so equal orders keep the order they
  // were added in. Into 0, 10, 10, a new 5 goes second and a new 10 goes last.
  auto it =
      std::find_if(subsystems_.begin(), subsystems_.end(), [&](auto& p) { return p.second->order() > ord; });
  subsystems_.insert(it, {type, std::move(s)});
}

// ---- scenes ------------------------------------------------------------------------------------

void World::SetSceneBuilder(int index, SceneBuilder b) { builders_[index] = std::move(b); }

void World::LoadScene(int index) {
  // The first request wins; others are ignored until that load is over.
  if (pendingScene_ >= 0 || loadingScene_) return;
  if (!builders_.count(index)) {
    Log::Errorf("LoadScene: there is no scene %d", index);
    return;
  }
  pendingScene_ = index;
}

void World::LoadSceneImmediate(int index) {
  if (!builders_.count(index)) {
    Log::Errorf("LoadScene: there is no scene %d", index);
    return;
  }
  DoSceneLoad(index);
}

// Callers must have checked that a builder exists for `index`. Survivors are noted before the
// builder runs, so only objects carried over get the message, not those of the new scene.
void World::DoSceneLoad(int index) {
  loadingScene_ = true;
  EachSubsystem([](Subsystem& s) { s.SceneUnloading(); });
  std::vector<GameObject*> doomed, survivors;
  for (auto& o : objects_) {
    // Roots alone decide: a child survives or goes with its root.
    if (!o || o->transform_.parent_) continue;
    if (o->dontDestroy_ || o->isTemplate_)
      survivors.push_back(o.get());
    else
      doomed.push_back(o.get());
  }
  for (GameObject* g : doomed)
    if (g->IsAlive() && g->index_ >= 0) DestroyTree(*g);
  // Finishes what the OnDestroy callbacks queued, so that nothing of the old scene is left over
  // when the builder starts.
  ProcessDestroys();
  CompactLists();
  sceneIndex_ = index;
  builders_[index](*this);
  EachSubsystem([](Subsystem& s) { s.SceneLoaded(); });
  std::vector<Ref<GameObject>> alive(survivors.begin(), survivors.end());
  for (auto& r : alive)
    if (GameObject* g = r.get(); g && !g->isTemplate_) g->BroadcastMessage("OnSceneLoaded");
  loadingScene_ = false;
  sceneLoaded.Invoke(index);
}

}  // namespace zen
