// The world: every object of the running scene, the frame loop and its order, deferred
// destruction, routines and the engine subsystems (physics, rendering, ...) that hook into a frame.
//
// One frame, in this order:
//   subsystems' FrameBegin (input)
//   Start of components created since the last frame
//   0..n fixed steps of Time::fixedDeltaTime: FixedUpdate, subsystems' FixedStep (physics and its
//     contact callbacks), routines waiting for the fixed step
//   Update
//   routines (seconds, next frame, until)
//   subsystems' AfterUpdate (tweens)
//   LateUpdate
//   subsystems' Render
//   routines waiting for the end of the frame
//   deferred destruction, then a requested scene load
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"

namespace zen {

/// An engine module that takes part in every frame of a world. Hooks run in ascending `order`.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual int order() const { return 0; }
  virtual void FrameBegin() {}
  /// After the FixedUpdate of components, once per fixed step.
  virtual void FixedStep() {}
  virtual void AfterUpdate() {}
  virtual void AfterLateUpdate() {}
  virtual void Render() {}
  virtual void FrameEnd() {}
  /// Before the objects of a scene are destroyed for a scene load.
  virtual void SceneUnloading() {}
  /// After the new scene has been built.
  virtual void SceneLoaded() {}
};

class World {
 public:
  /// Creates a world and makes it current if no other is.
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current() { return current_; }
  static World& Get() { return *current_; }
  void MakeCurrent() { current_ = this; }

  /// Runs one frame of `dt` unscaled seconds (clamped to Time::maximumDeltaTime).
  void Frame(float dt);

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  /// Queues destruction at the end of this frame (or once `delay` seconds have passed).
  void Destroy(GameObject* go, float delay = 0);
  void Destroy(Component* c, float delay = 0);
  /// Destroys at once, with OnDisable and OnDestroy.
  void DestroyImmediate(GameObject* go);
  void DestroyImmediate(Component* c);
  /// Keeps a root object (and its subtree) alive across scene loads.
  void DontDestroyOnLoad(GameObject* go);

  /// Clones `original` with its hierarchy and components; refs inside it point into the clone.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                          bool worldPositionStays = false);
  GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);

  /// Objects in creation order (including inactive ones and templates).
  template <class F>
  void ForEachObject(F&& f) const {
    for (auto& o : objects_)
      if (o && !o->isTemplate_) f(*o);
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  size_t objectCount() const;

  // Scenes.
  using SceneBuilder = std::function<void(World&)>;
  void SetSceneBuilder(int index, SceneBuilder b);
  /// Requests a load at the end of the frame: every object not marked to survive is destroyed,
  /// the scene is rebuilt and the survivors get the "OnSceneLoaded" message.
  void LoadScene(int index);
  /// Builds scene `index` now (used for the first scene of a run).
  void LoadSceneImmediate(int index);
  int activeSceneIndex() const { return sceneIndex_; }
  bool isSceneLoadPending() const { return pendingScene_ >= 0; }
  /// Raised after every scene load with the scene index.
  Event<void(int)> sceneLoaded;

  // Subsystems.
  template <class T>
  T& GetOrAddSubsystem();
  template <class T>
  T* GetSubsystem() const;
  void AddSubsystem(std::unique_ptr<Subsystem> s, std::type_index type);

  /// Holder of templates: hidden, inactive, never destroyed by scene loads.
  GameObject& templateRoot();
  /// Routine count still running (for tests and benchmarks).
  size_t routineCount() const;

  // Used by components and routines.
  RoutineHandle StartRoutine(Component* owner, Routine r);
  void StopRoutine(Component* owner, RoutineHandle h);
  void StopRoutines(Component* owner);
  void BeginWait(internal::RoutineEntry* e, std::coroutine_handle<> h, internal::WaitKind kind,
                 double seconds);
  /// Called by GameObject/Component; not for game code.
  void ChangeActive(GameObject& go, bool active);
  void ChangeEnabled(Component& c, bool enabled);
  void PrepareClone(GameObject& go, const GameObject& src);
  Component* CloneComponent(GameObject& target, const Component& c);
  void Attach(GameObject& go, Component* c, const MessageTable* table, Component* (*cloner)(const Component&),
              uint8_t phases);

 private:
  friend class GameObject;
  friend class Transform;
  struct Impl;
  void Activate(GameObject& go);
  void Deactivate(GameObject& go);
  size_t PushChildRefs(GameObject& go);
  void PopChildRefs(size_t from);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void AddToPhases(Component& c);
  void RemoveFromPhases(Component& c);
  void RunStarts();
  void RunPhase(int phase);
  void ResumeRoutines(internal::WaitKind kind);
  void ProcessDestroys();
  void DestroyTree(GameObject& go);
  void FreeObject(GameObject* go);
  void CompactLists();
  void FinishEntry(std::unique_ptr<internal::RoutineEntry>& slot);
  void DoSceneLoad(int index);

  static inline World* current_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> phaseLists_[3];
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Component>> startBatch_;  // RunStarts' batch, kept for its capacity
  // Children being walked by Activate and Deactivate, one stretch per level of the walk.
  std::vector<Ref<GameObject>> childWalk_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  std::vector<std::pair<Ref<GameObject>, double>> delayedObjects_;
  std::vector<std::pair<Ref<Component>, double>> delayedComponents_;
  std::vector<std::unique_ptr<internal::RoutineEntry>> routines_;
  std::vector<std::unique_ptr<internal::RoutineEntry>> freeEntries_;
  std::vector<std::pair<std::type_index, std::unique_ptr<Subsystem>>> subsystems_;
  // Added while the list was being walked; merged in at the next safe point.
  std::vector<std::pair<std::type_index, std::unique_ptr<Subsystem>>> pendingSubsystems_;
  int walkingSubsystems_ = 0;
  template <class F>
  void EachSubsystem(F&& f);
  void MergeSubsystems();
  std::unordered_map<int, SceneBuilder> builders_;
  GameObject* templateRoot_ = nullptr;
  double fixedAccumulator_ = 0;
  uint64_t scanSerial_ = 0;
  uint32_t nextRoutineId_ = 0;
  int sceneIndex_ = -1;
  int pendingScene_ = -1;
  int phaseDepth_ = 0;
  bool listsDirty_ = false;
  bool loadingScene_ = false;
};

// Free functions in the manner of game scripts; they act on the current world.
inline void Destroy(GameObject* go, float delay = 0) {
  if (go) World::Get().Destroy(go, delay);
}
inline void Destroy(Component* c, float delay = 0) {
  if (c) World::Get().Destroy(c, delay);
}
inline void DestroyImmediate(GameObject* go) {
  if (go) World::Get().DestroyImmediate(go);
}
inline void DontDestroyOnLoad(GameObject* go) {
  if (go) World::Get().DontDestroyOnLoad(go);
}
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
  return World::Get().Instantiate(original, parent);
}
inline GameObject* Instantiate(const GameObject& original, const Vec3& pos, const Quat& rot,
                               Transform* parent = nullptr) {
  return World::Get().Instantiate(original, pos, rot, parent);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Get().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Get().FindObjectsOfType<T>(includeInactive);
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (auto& o : objects_) {
    if (!o || o->isTemplate_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (auto& o : objects_) {
    if (!o || o->isTemplate_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    o->GetComponents(out);
  }
  return out;
}

template <class T>
T& World::GetOrAddSubsystem() {
  if (T* s = GetSubsystem<T>()) return *s;
  auto p = std::make_unique<T>();
  T* raw = p.get();
  AddSubsystem(std::move(p), typeid(T));
  return *raw;
}

template <class T>
T* World::GetSubsystem() const {
  for (auto& [t, s] : subsystems_)
    if (t == typeid(T)) return static_cast<T*>(s.get());
  for (auto& [t, s] : pendingSubsystems_)
    if (t == typeid(T)) return static_cast<T*>(s.get());
  return nullptr;
}

}  // namespace zen
