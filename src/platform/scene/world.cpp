#include "platform/scene/world.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "platform/scene/log.h"
#include "platform/scene/time.h"

namespace zen {

namespace {
enum Phase { kFixed = 0, kUpdate = 1, kLate = 2 };

class CloneMap final : public internal::CloneContext {
 public:
  struct Fixup {
    void* ref;
    Object* source;
    Retarget fn;
  };
  void AddFixup(void* ref, Object* source, Retarget fn) override { fixups.push_back({ref, source, fn}); }
  void RemoveFixup(void* ref) override {
    for (size_t i = fixups.size(); i-- > 0;)
      if (fixups[i].ref == ref) {
        fixups.erase(fixups.begin() + long(i));
        return;
      }
  }
  std::unordered_map<const Object*, Object*> map;
  std::vector<Fixup> fixups;
};
}  // namespace

World::World() {
  if (!current_) current_ = this;
}

World::~World() {
  // Tear down everything with the full lifecycle so components can release what they hold.
  for (auto& o : objects_)
    if (o && !o->transform_.parent_) o->dontDestroy_ = false;
  std::vector<GameObject*> roots;
  for (auto& o : objects_)
    if (o && !o->transform_.parent_) roots.push_back(o.get());
  for (GameObject* r : roots)
    if (r->IsAlive()) DestroyTree(*r);
  for (auto& e : routines_)
    if (e && e->root) e->root.destroy();
  routines_.clear();
  objects_.clear();
  subsystems_.clear();
  if (current_ == this) current_ = nullptr;
}

size_t World::objectCount() const {
  size_t n = 0;
  for (auto& o : objects_)
    if (o && !o->isTemplate_) ++n;
  return n;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  auto* go = new GameObject(this, std::move(name));
  go->index_ = int(objects_.size());
  objects_.emplace_back(go);
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
    go->activeInHierarchy_ = parent->gameObject_->activeInHierarchy_;
    go->isTemplate_ = parent->gameObject_->isTemplate_;
  }
  return go;
}

GameObject& World::templateRoot() {
  if (!templateRoot_) {
    templateRoot_ = CreateObject("Templates");
    templateRoot_->activeSelf_ = false;
    templateRoot_->activeInHierarchy_ = false;
    templateRoot_->isTemplate_ = true;
    templateRoot_->dontDestroy_ = true;
  }
  return *templateRoot_;
}

// ---- components and activation -------------------------------------------------------------

void World::Attach(GameObject& go, Component* c, const MessageTable* table,
                   Component* (*cloner)(const Component&), uint8_t phases) {
  c->gameObject_ = &go;
  c->transform_ = &go.transform();
  c->messages_ = table;
  c->cloner_ = cloner;
  c->phases_ = phases;
  go.components_.emplace_back(c);
  if (go.constructing_ || !go.activeInHierarchy_) return;
  Ref<GameObject> alive(&go);
  Ref<Component> self(c);
  c->awoken_ = true;
  c->Awake();
  if (!alive || !self) return;  // Awake destroyed its object or itself
  if (c->enabled_ && go.activeInHierarchy_ && !c->onEnableCalled_) EnableComponent(*c);
}

void World::EnableComponent(Component& c) {
  c.onEnableCalled_ = true;
  c.OnEnable();
  if (!c.onEnableCalled_) return;  // disabled again inside OnEnable
  if (c.started_) {
    AddToPhases(c);
  } else if (!c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
  }
}

void World::DisableComponent(Component& c) {
  c.onEnableCalled_ = false;
  RemoveFromPhases(c);
  c.OnDisable();
}

void World::AddToPhases(Component& c) {
  for (int i = 0; i < 3; ++i) {
    if ((c.phases_ & (1 << i)) && c.slot_[i] < 0) {
      c.slot_[i] = int(phaseLists_[i].size());
      phaseLists_[i].push_back(&c);
    }
  }
}

void World::RemoveFromPhases(Component& c) {
  for (int i = 0; i < 3; ++i) {
    if (c.slot_[i] >= 0) {
      phaseLists_[i][size_t(c.slot_[i])] = nullptr;
      c.slot_[i] = -1;
      listsDirty_ = true;
    }
  }
}

void World::ChangeEnabled(Component& c, bool enabled) {
  GameObject& go = *c.gameObject_;
  if (go.constructing_ || !go.activeInHierarchy_ || !c.awoken_) return;
  if (enabled && !c.onEnableCalled_)
    EnableComponent(c);
  else if (!enabled && c.onEnableCalled_)
    DisableComponent(c);
}

void World::ChangeActive(GameObject& go, bool active) {
  go.activeSelf_ = active;
  if (go.constructing_) return;
  Transform* p = go.transform_.parent_;
  bool now = active && (!p || p->gameObject_->activeInHierarchy_);
  if (now == go.activeInHierarchy_) return;
  if (now)
    Activate(go);
  else
    Deactivate(go);
}

// Callbacks may deactivate or destroy what is being walked: every step re-checks through refs.
static std::vector<Ref<GameObject>> ChildRefs(GameObject& go) {
  std::vector<Ref<GameObject>> kids;
  kids.reserve(go.transform().children().size());
  for (Transform* t : go.transform().children()) kids.emplace_back(&t->gameObject());
  return kids;
}

void World::Activate(GameObject& go) {
  Ref<GameObject> alive(&go);
  go.activeInHierarchy_ = true;
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Ref<Component> c(go.components_[i].get());
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (!alive || !go.activeInHierarchy_) return;  // destroyed or deactivated from inside a callback
    if (c && c->enabled_ && !c->onEnableCalled_) EnableComponent(*c);
    if (!alive || !go.activeInHierarchy_) return;
  }
  for (auto& ref : ChildRefs(go)) {
    GameObject* ch = ref.get();
    if (!alive || !go.activeInHierarchy_) return;
    if (ch && ch->transform_.parent_ == &go.transform_ && ch->activeSelf_ && !ch->activeInHierarchy_)
      Activate(*ch);
  }
}

void World::Deactivate(GameObject& go) {
  Ref<GameObject> alive(&go);
  go.activeInHierarchy_ = false;
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i].get();
    if (c->routineCount_ > 0) StopRoutines(c);
    if (c->onEnableCalled_) DisableComponent(*c);
    if (!alive) return;
  }
  for (auto& ref : ChildRefs(go)) {
    GameObject* ch = ref.get();
    if (!alive) return;
    if (ch && ch->transform_.parent_ == &go.transform_ && ch->activeInHierarchy_) Deactivate(*ch);
  }
}

// ---- destruction ---------------------------------------------------------------------------

void World::Destroy(GameObject* go, float delay) {
  if (!go || go->destroyQueued_ || go == templateRoot_) return;
  if (delay > 0) {
    delayedObjects_.emplace_back(go, Time::timeAsDouble() + delay);
    return;
  }
  go->destroyQueued_ = true;
  destroyObjects_.emplace_back(go);
}

void World::Destroy(Component* c, float delay) {
  if (!c || c->destroyQueued_) return;
  if (delay > 0) {
    delayedComponents_.emplace_back(c, Time::timeAsDouble() + delay);
    return;
  }
  c->destroyQueued_ = true;
  destroyComponents_.emplace_back(c);
}

void World::DestroyImmediate(Component* c) {
  if (!c || !c->IsAlive()) return;
  GameObject& go = *c->gameObject_;
  if (c->routineCount_ > 0) StopRoutines(c);
  if (c->onEnableCalled_) DisableComponent(*c);
  if (c->awoken_) c->OnDestroy();
  RemoveFromPhases(*c);
  auto it = std::find_if(go.components_.begin(), go.components_.end(),
                         [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it != go.components_.end()) go.components_.erase(it);
}

static void CollectTree(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  for (Transform* t : go.transform().children()) CollectTree(t->gameObject(), out);
}

void World::DestroyImmediate(GameObject* go) {
  if (!go || !go->IsAlive() || go == templateRoot_) return;
  DestroyTree(*go);
}

void World::DestroyTree(GameObject& root) {
  if (root.index_ < 0) return;  // already being torn down
  std::vector<GameObject*> tree;
  CollectTree(root, tree);
  for (GameObject* g : tree) {
    g->destroyQueued_ = true;
  }
  if (root.activeInHierarchy_) Deactivate(root);
  for (GameObject* g : tree) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->routineCount_ > 0) StopRoutines(c);
      RemoveFromPhases(*c);
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
  }
  root.transform_.Detach();
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    GameObject* g = *it;
    g->transform_.children_.clear();
    g->transform_.parent_ = nullptr;
    FreeObject(g);
  }
}

void World::FreeObject(GameObject* go) {
  int idx = go->index_;
  go->index_ = -1;
  go->transform_.MarkDestroyed();
  go->MarkDestroyed();
  if (idx >= 0 && size_t(idx) < objects_.size() && objects_[size_t(idx)].get() == go) {
    objects_[size_t(idx)].reset();
    listsDirty_ = true;
  }
}

void World::ProcessDestroys() {
  double now = Time::timeAsDouble();
  for (size_t i = 0; i < delayedObjects_.size();) {
    if (!delayedObjects_[i].first) {
      delayedObjects_.erase(delayedObjects_.begin() + long(i));
      continue;
    }
    if (delayedObjects_[i].second <= now) {
      GameObject* g = delayedObjects_[i].first.get();
      delayedObjects_.erase(delayedObjects_.begin() + long(i));
      Destroy(g);
      continue;
    }
    ++i;
  }
  for (size_t i = 0; i < delayedComponents_.size();) {
    if (!delayedComponents_[i].first) {
      delayedComponents_.erase(delayedComponents_.begin() + long(i));
      continue;
    }
    if (delayedComponents_[i].second <= now) {
      Component* c = delayedComponents_[i].first.get();
      delayedComponents_.erase(delayedComponents_.begin() + long(i));
      Destroy(c);
      continue;
    }
    ++i;
  }
  // OnDestroy may queue more; loop until quiet. Components first: their objects may follow.
  while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
    for (size_t i = 0; i < destroyComponents_.size(); ++i)
      if (Component* c = destroyComponents_[i].get()) DestroyImmediate(c);
    destroyComponents_.clear();
    std::vector<Ref<GameObject>> objs;
    objs.swap(destroyObjects_);
    for (auto& r : objs)
      if (GameObject* g = r.get()) DestroyTree(*g);
  }
}

void World::CompactLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  for (int p = 0; p < 3; ++p) {
    auto& l = phaseLists_[p];
    size_t w = 0;
    for (size_t r = 0; r < l.size(); ++r) {
      if (!l[r]) continue;
      l[r]->slot_[p] = int(w);
      l[w++] = l[r];
    }
    l.resize(w);
  }
  size_t w = 0;
  for (size_t r = 0; r < objects_.size(); ++r) {
    if (!objects_[r]) continue;
    objects_[r]->index_ = int(w);
    if (w != r) objects_[w] = std::move(objects_[r]);
    ++w;
  }
  objects_.resize(w);
  w = 0;
  for (size_t r = 0; r < routines_.size(); ++r) {
    if (!routines_[r]) continue;
    if (w != r) routines_[w] = std::move(routines_[r]);
    ++w;
  }
  routines_.resize(w);
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  if (go->transform_.parent_) {
    Log::Warningf("DontDestroyOnLoad only works for root objects (%s)", go->name().c_str());
    return;
  }
  go->dontDestroy_ = true;
}

// ---- instantiation ---------------------------------------------------------------------------

static GameObject* CloneTree(World& w, const GameObject& src, Transform* parent, CloneMap& ctx,
                             std::vector<GameObject*>& made);

GameObject* World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  CloneMap ctx;
  std::vector<GameObject*> made;
  internal::CloneContext* prev = internal::CloneContext::current;
  internal::CloneContext::current = &ctx;
  GameObject* root = CloneTree(*this, original, nullptr, ctx, made);
  internal::CloneContext::current = prev;
  for (auto& f : ctx.fixups) {
    auto it = ctx.map.find(f.source);
    if (it != ctx.map.end()) f.fn(f.ref, it->second);
  }
  if (!parent || worldPositionStays)
    root->transform_.SetPositionAndRotation(original.transform().position(), original.transform().rotation());
  if (parent) root->transform_.SetParent(parent, worldPositionStays);
  for (GameObject* g : made) g->constructing_ = false;
  bool parentActive = !parent || parent->gameObject_->activeInHierarchy_;
  if (parent && parent->gameObject_->isTemplate_)
    for (GameObject* g : made) g->isTemplate_ = true;
  if (root->activeSelf_ && parentActive) Activate(*root);
  return root;
}

GameObject* World::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
  GameObject* go = Instantiate(original, parent, false);
  go->transform_.SetPositionAndRotation(position, rotation);
  return go;
}

static GameObject* CloneTree(World& w, const GameObject& src, Transform* parent, CloneMap& ctx,
                             std::vector<GameObject*>& made) {
  GameObject* go = w.CreateObject(src.name(), parent);
  made.push_back(go);
  go->SetTag(src.tag());
  go->SetLayer(src.layer());
  ctx.map[&src] = go;
  ctx.map[&src.transform()] = &go->transform();
  go->transform().SetLocalPositionAndRotation(src.transform().localPosition(),
                                              src.transform().localRotation());
  go->transform().SetLocalScale(src.transform().localScale());
  w.PrepareClone(*go, src);
  for (auto& c : src.components()) {
    Component* copy = w.CloneComponent(*go, *c);
    if (!copy) continue;
    ctx.map[c.get()] = copy;
  }
  for (Transform* t : src.transform().children()) CloneTree(w, t->gameObject(), &go->transform(), ctx, made);
  return go;
}

void World::PrepareClone(GameObject& go, const GameObject& src) {
  go.constructing_ = true;
  go.activeSelf_ = src.activeSelf_;
  go.activeInHierarchy_ = false;
  go.isTemplate_ = false;
}

Component* World::CloneComponent(GameObject& target, const Component& c) {
  if (!c.cloner_) {
    Log::Errorf("Instantiate: a component of %s cannot be copied and was left out", c.name().c_str());
    return nullptr;
  }
  Component* copy = c.cloner_(c);
  Attach(target, copy, c.messages_, c.cloner_, c.phases_);
  return copy;
}

// ---- routines ----------------------------------------------------------------------------------

RoutineHandle World::StartRoutine(Component* owner, Routine r) {
  if (!r.valid()) return {};
  if (!owner || !owner->gameObject_ || !owner->gameObject_->activeInHierarchy_) {
    Log::Warningf("a routine could not start because %s is inactive",
                  owner && owner->gameObject_ ? owner->gameObject_->name().c_str() : "its object");
    return {};
  }
  std::unique_ptr<internal::RoutineEntry> e;
  if (!freeEntries_.empty()) {
    e = std::move(freeEntries_.back());
    freeEntries_.pop_back();
    *e = internal::RoutineEntry{};
  } else {
    e = std::make_unique<internal::RoutineEntry>();
  }
  auto h = r.Release();
  e->root = h;
  e->resume = h;
  e->owner = owner;
  e->id = ++nextRoutineId_;
  if (e->id == 0) e->id = ++nextRoutineId_;
  h.promise().entry = e.get();
  internal::RoutineEntry* raw = e.get();
  routines_.push_back(std::move(e));
  owner->routineCount_++;
  RoutineHandle handle{raw->id};
  raw->running = true;
  raw->resume.resume();
  raw->running = false;
  if (raw->done || raw->stopRequested) {
    for (size_t i = routines_.size(); i-- > 0;)
      if (routines_[i].get() == raw) {
        FinishEntry(routines_[i]);
        break;
      }
  }
  return handle;
}

void World::BeginWait(internal::RoutineEntry* e, std::coroutine_handle<> h, internal::WaitKind kind,
                      double seconds) {
  assert(e && "waits only work inside routines started with StartCoroutine");
  e->resume = h;
  e->kind = kind;
  e->serial = scanSerial_;
  e->frame = Time::frameCount();
  e->resumeAt =
      (kind == internal::WaitKind::Realtime ? double(Time::unscaledTime()) : Time::timeAsDouble()) + seconds;
}

void World::FinishEntry(std::unique_ptr<internal::RoutineEntry>& slot) {
  internal::RoutineEntry* e = slot.get();
  if (e->owner) e->owner->routineCount_--;
  e->owner = nullptr;
  auto root = e->root;
  e->root = {};
  e->until = nullptr;
  freeEntries_.push_back(std::move(slot));
  listsDirty_ = true;
  if (root) root.destroy();  // last: locals' destructors may start or stop routines
}

void World::StopRoutine(Component* owner, RoutineHandle h) {
  if (!h) return;
  for (auto& slot : routines_) {
    if (!slot || slot->id != h.id || slot->owner != owner) continue;
    if (slot->running) {
      slot->stopRequested = true;
    } else {
      FinishEntry(slot);
      listsDirty_ = true;
    }
    return;
  }
}

void World::StopRoutines(Component* owner) {
  if (!owner || owner->routineCount_ == 0) return;
  for (auto& slot : routines_) {
    if (!slot || slot->owner != owner) continue;
    if (slot->running) {
      // Frees the owner link now: the owner may be gone before the routine returns.
      slot->stopRequested = true;
      owner->routineCount_--;
      slot->owner = nullptr;
    } else {
      FinishEntry(slot);
      listsDirty_ = true;
    }
  }
}

size_t World::routineCount() const {
  size_t n = 0;
  for (auto& e : routines_)
    if (e && !e->done && !e->stopRequested) ++n;
  return n;
}

void World::ResumeRoutines(internal::WaitKind which) {
  using internal::WaitKind;
  uint64_t limit = ++scanSerial_;
  int64_t frame = Time::frameCount();
  double now = Time::timeAsDouble();
  double real = Time::unscaledTime();
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    internal::RoutineEntry* e = routines_[i].get();
    if (!e || e->done || e->stopRequested || e->running || e->serial >= limit) continue;
    bool go = false;
    switch (e->kind) {
      case WaitKind::Seconds:
        go = which == WaitKind::NextFrame && e->frame < frame && now >= e->resumeAt;
        break;
      case WaitKind::Realtime:
        go = which == WaitKind::NextFrame && e->frame < frame && real >= e->resumeAt;
        break;
      case WaitKind::NextFrame:
        go = which == WaitKind::NextFrame && e->frame < frame;
        break;
      case WaitKind::Until:
        go = which == WaitKind::NextFrame && e->until && e->until();
        break;
      case WaitKind::EndOfFrame:
        go = which == WaitKind::EndOfFrame;
        break;
      case WaitKind::FixedStep:
        go = which == WaitKind::FixedStep;
        break;
      case WaitKind::None:
        break;
    }
    if (!go) continue;
    e->kind = WaitKind::None;
    e->until = nullptr;
    e->running = true;
    e->resume.resume();
    e = routines_[i].get();  // the vector may have grown; the entry itself is stable
    e->running = false;
    if (e->done || e->stopRequested) {
      FinishEntry(routines_[i]);
      listsDirty_ = true;
    }
  }
}

// ---- frame -----------------------------------------------------------------------------------

void World::RunStarts() {
  if (startQueue_.empty()) return;
  std::vector<Ref<Component>> batch;
  batch.swap(startQueue_);
  for (auto& r : batch) {
    Component* c = r.get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->onEnableCalled_) continue;
    c->started_ = true;
    c->Start();
    if (c->IsAlive() && c->onEnableCalled_) AddToPhases(*c);
  }
}

void World::RunPhase(int phase) {
  auto& list = phaseLists_[phase];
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
  t.deltaTime = clamped * t.timeScale;
  t.time += t.deltaTime;

  EachSubsystem([](Subsystem& s) { s.FrameBegin(); });
  RunStarts();

  fixedAccumulator_ += t.deltaTime;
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
  CompactLists();
  if (pendingScene_ >= 0) {
    int idx = pendingScene_;
    DoSceneLoad(idx);
    pendingScene_ = -1;
  }
}

template <class F>
void World::EachSubsystem(F&& f) {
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
  auto it =
      std::find_if(subsystems_.begin(), subsystems_.end(), [&](auto& p) { return p.second->order() > ord; });
  subsystems_.insert(it, {type, std::move(s)});
}

// ---- scenes ------------------------------------------------------------------------------------

void World::SetSceneBuilder(int index, SceneBuilder b) { builders_[index] = std::move(b); }

void World::LoadScene(int index) {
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

void World::DoSceneLoad(int index) {
  loadingScene_ = true;
  EachSubsystem([](Subsystem& s) { s.SceneUnloading(); });
  std::vector<GameObject*> doomed, survivors;
  for (auto& o : objects_) {
    if (!o || o->transform_.parent_) continue;
    if (o->dontDestroy_ || o->isTemplate_)
      survivors.push_back(o.get());
    else
      doomed.push_back(o.get());
  }
  for (GameObject* g : doomed)
    if (g->IsAlive() && g->index_ >= 0) DestroyTree(*g);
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
