// The World's objects: creating them, their components' lifecycle as they activate and deactivate,
// destroying them (now, at the end of the frame or later) and instantiating copies.
#include "platform/scene/world.h"

#include <algorithm>
#include <unordered_map>

#include "platform/scene/log.h"
#include "platform/scene/time.h"

namespace zen {

namespace {

// Collects what is needed to repair refs inside a cloned tree. `map` leads from each copied
// object, transform and component to its clone, and `fixups` lists the refs to repoint once the
// whole tree exists, because a ref may name an object that is cloned later than its holder.
class CloneMap final : public internal::CloneContext {
 public:
  struct Fixup {
    void* ref;
    Object* source;
    Retarget fn;
  };
  void AddFixup(void* ref, Object* source, Retarget fn) override { fixups.push_back({ref, source, fn}); }
  // Searches from the back, so a ref that was added recently is found quickly. An unknown ref is
  // ignored.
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

// Teardown runs in a fixed order: object trees with their callbacks, leftover routine frames,
// object storage, then subsystems. Subsystems go after the objects so that OnDisable and OnDestroy
// can still look them up. `current_` is cleared last, so the free functions keep reaching this
// world from those callbacks.
World::~World() {
  // Tear down everything with the full lifecycle so components can release what they hold.
  for (auto& o : objects_)
    if (o && !o->transform_.parent_) o->dontDestroy_ = false;
  // The roots are copied out first because a callback may create objects, and growing `objects_`
  // would invalidate a loop over it.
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

// Freed objects leave null slots until CompactLists runs, so the vector's size would overstate the
// count.
size_t World::objectCount() const {
  size_t n = 0;
  for (auto& o : objects_)
    if (o && !o->isTemplate_) ++n;
  return n;
}

// `objects_` owns the new object and the returned pointer is only borrowed. `index_` must match
// the object's slot, since FreeObject uses it to release the object. A child takes over its
// parent's hierarchy activity and template flag, which is how everything created under the
// template root stays inactive and hidden.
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

// Created on first use. With `activeInHierarchy_` false, components attached below it get no Awake
// until they are copied out.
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
  // The links and tables must be set before any callback runs, since Awake may already use the
  // object, the transform or the messages.
  c->gameObject_ = &go;
  c->transform_ = &go.transform();
  c->messages_ = table;
  c->cloner_ = cloner;
  c->phases_ = phases;
  go.components_.emplace_back(c);
  // Bumped whenever the component list changes, here and in DestroyImmediate.
  ++go.componentsVersion_;
  // On an inactive object or a clone still being built, Awake is left to Activate, which wakes
  // components not yet awoken.
  if (go.constructing_ || !go.activeInHierarchy_) return;
  Ref<GameObject> alive(&go);
  Ref<Component> self(c);
  c->awoken_ = true;
  c->Awake();
  if (!alive || !self) return;  // Awake destroyed its object or itself
  // The flag is tested again because Awake may have switched the object or the component off, or
  // enabled it already.
  if (c->enabled_ && go.activeInHierarchy_ && !c->onEnableCalled_) EnableComponent(*c);
}

void World::EnableComponent(Component& c) {
  // Set before the callback so that switching the component off inside OnEnable is seen as a real
  // change by ChangeEnabled and reaches DisableComponent.
  c.onEnableCalled_ = true;
  c.OnEnable();
  if (!c.onEnableCalled_) return;  // disabled again inside OnEnable
  // Start runs once, before the first update. A component that has started rejoins its phase lists
  // directly; otherwise it waits for RunStarts, and `startQueued_` keeps it from being queued
  // twice when it is toggled before then.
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

// Bit i of `phases_` selects list i, and a slot of -1 means not listed. With `phases_` at 5
// (binary 101) the component joins lists 0 and 2 and gets FixedUpdate and LateUpdate but no
// Update. The slot test makes repeated calls harmless.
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
      // The entry is nulled, not erased, because RunPhase may be walking this list by index and
      // other components' slots must stay valid. CompactLists closes the gap later.
      phaseLists_[i][size_t(c.slot_[i])] = nullptr;
      c.slot_[i] = -1;
      listsDirty_ = true;
    }
  }
}

void World::ChangeEnabled(Component& c, bool enabled) {
  GameObject& go = *c.gameObject_;
  // Before Awake, or while the object is inactive, no callback is due. Activate reads `enabled_`
  // itself when the time comes.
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
  // An object is active in the hierarchy only if it and its parent are. Switching a child on under
  // an inactive parent records `activeSelf_` and stops there; the child's callbacks come when
  // Activate reaches it from the parent.
  bool now = active && (!p || p->gameObject_->activeInHierarchy_);
  if (now == go.activeInHierarchy_) return;
  if (now)
    Activate(go);
  else
    Deactivate(go);
}

// Callbacks may deactivate or destroy what is being walked: every step re-checks through refs.
// The refs of each level sit on one shared stack (by index: deeper levels may grow it), so a walk
// allocates nothing once the stack has grown.
size_t World::PushChildRefs(GameObject& go) {
  const size_t from = childWalk_.size();
  // Takes a snapshot, so children that callbacks add or reparent cannot disturb the loop. The
  // caller must hand the returned start index to PopChildRefs.
  for (Transform* t : go.transform().children()) childWalk_.emplace_back(&t->gameObject());
  return from;
}

void World::PopChildRefs(size_t from) {
  while (childWalk_.size() > from) childWalk_.pop_back();
}

// Wakes and enables the object's own components first, then descends into children that are active
// themselves, so a parent's Awake and OnEnable precede those of its children.
void World::Activate(GameObject& go) {
  Ref<GameObject> alive(&go);
  go.activeInHierarchy_ = true;
  // Walks by index and rereads the size on each pass, since Awake may attach further components
  // and reallocate the vector.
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
  const size_t from = PushChildRefs(go), to = childWalk_.size();
  for (size_t i = from; i < to; ++i) {
    GameObject* ch = childWalk_[i].get();
    // Breaks instead of returning so that this level's refs are still popped from the shared
    // stack.
    if (!alive || !go.activeInHierarchy_) break;
    // Skips children that a callback has destroyed, moved to another parent or activated already.
    if (ch && ch->transform_.parent_ == &go.transform_ && ch->activeSelf_ && !ch->activeInHierarchy_)
      Activate(*ch);
  }
  PopChildRefs(from);
}

// Mirrors Activate, also parent first. The `activeSelf_` of children is left alone, so they come
// back when the parent is activated again. Routines stop here, but merely disabling a component
// does not stop them.
void World::Deactivate(GameObject& go) {
  Ref<GameObject> alive(&go);
  go.activeInHierarchy_ = false;
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i].get();
    if (c->routineCount_ > 0) StopRoutines(c);
    if (c->onEnableCalled_) DisableComponent(*c);
    if (!alive) return;
  }
  const size_t from = PushChildRefs(go), to = childWalk_.size();
  for (size_t i = from; i < to; ++i) {
    GameObject* ch = childWalk_[i].get();
    if (!alive) break;
    if (ch && ch->transform_.parent_ == &go.transform_ && ch->activeInHierarchy_) Deactivate(*ch);
  }
  PopChildRefs(from);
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
  // OnDestroy is paired with Awake: a component that never awoke gets neither.
  if (c->awoken_) c->OnDestroy();
  RemoveFromPhases(*c);
  auto it = std::find_if(go.components_.begin(), go.components_.end(),
                         [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it != go.components_.end()) {
    // Erasing the owning pointer deletes the component, so `c` must not be used after this.
    go.components_.erase(it);
    ++go.componentsVersion_;
  }
}

// Lists parents before their children; DestroyTree relies on that order when it frees in reverse.
static void CollectTree(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  for (Transform* t : go.transform().children()) CollectTree(t->gameObject(), out);
}

void World::DestroyImmediate(GameObject* go) {
  if (!go || !go->IsAlive() || go == templateRoot_) return;
  DestroyTree(*go);
}

// Works in stages over the whole tree: mark, deactivate, OnDestroy, then free. All objects still
// exist while the callbacks run, so a component can reach its relatives from OnDestroy.
void World::DestroyTree(GameObject& root) {
  if (root.index_ < 0) return;  // already being torn down
  std::vector<GameObject*> tree;
  CollectTree(root, tree);
  for (GameObject* g : tree) {
    // Turns later Destroy calls on these objects into no-ops.
    g->destroyQueued_ = true;
  }
  if (root.activeInHierarchy_) Deactivate(root);
  for (GameObject* g : tree) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->routineCount_ > 0) StopRoutines(c);
      RemoveFromPhases(*c);
      if (c->awoken_) {
        // Cleared first so that OnDestroy cannot run twice for one component.
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
  }
  root.transform_.Detach();
  // Reverse order frees children before their parents. The links are cut first so that no
  // transform keeps a pointer to a freed one.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    GameObject* g = *it;
    g->transform_.children_.clear();
    g->transform_.parent_ = nullptr;
    FreeObject(g);
  }
}

// Marks the object and its transform destroyed before releasing the memory. The slot stays null,
// so the indices of other objects hold until CompactLists.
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
      // The delay is over, so this queues the object normally and the loop below destroys it in
      // the same call. `i` stays put because the erase moved the next entry into its place.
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
    // Indexed because an OnDestroy may append to this queue; the size is read again each time, so
    // additions are handled in this pass.
    for (size_t i = 0; i < destroyComponents_.size(); ++i)
      if (Component* c = destroyComponents_[i].get()) DestroyImmediate(c);
    destroyComponents_.clear();
    std::vector<Ref<GameObject>> objs;
    // Swapped out so that objects queued by callbacks land in a fresh vector and get the next
    // pass. An object already destroyed along with its parent shows up as a null ref.
    objs.swap(destroyObjects_);
    for (auto& r : objs)
      if (GameObject* g = r.get()) DestroyTree(*g);
  }
}

// Closes the null gaps in the phase lists, objects and routines while keeping their order, and
// rewrites the stored positions to match. For example, a list of A, null, B becomes A, B, and B's
// slot drops from 2 to 1. It must not run while one of these lists is being walked by index.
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

// Builds the copy without callbacks, repoints its refs, places it and only then activates it, so
// Awake sees a complete hierarchy.
GameObject* World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  CloneMap ctx;
  std::vector<GameObject*> made;
  // The previous context is put back afterwards, which lets one Instantiate run inside another.
  internal::CloneContext* prev = internal::CloneContext::current;
  internal::CloneContext::current = &ctx;
  GameObject* root = CloneTree(*this, original, nullptr, ctx, made);
  internal::CloneContext::current = prev;
  for (auto& f : ctx.fixups) {
    auto it = ctx.map.find(f.source);
    // A ref whose target lies outside the copied tree has no map entry and keeps its target.
    if (it != ctx.map.end()) f.fn(f.ref, it->second);
  }
  if (!parent || worldPositionStays)
    root->transform_.SetPositionAndRotation(original.transform().position(), original.transform().rotation());
  if (parent) root->transform_.SetParent(parent, worldPositionStays);
  // Must follow the parenting and precede Activate: while the flag is set, ChangeActive and
  // ChangeEnabled run no callbacks.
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
  // Recurses after the object's own components, so clones are created parent first and children
  // keep their order.
  for (Transform* t : src.transform().children()) CloneTree(w, t->gameObject(), &go->transform(), ctx, made);
  return go;
}

// Holds back Awake while components are attached. The template flag is dropped so that a copy of a
// template becomes an ordinary object, unless Instantiate puts it under a template parent.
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

}  // namespace zen
