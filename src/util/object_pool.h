// A pool of inactive instances of template objects, so short-lived effects are reused instead of
// created and destroyed each time. An instance is idle exactly while it is inactive.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

/// Hands out idle instances of its templates. Instances are children of the pool and carry their
/// template's name, which is how the pool tells templates apart.
class ObjectPool : public zen::Behaviour {
 public:
  /// Templates the pool can hand out (scene-set before the pool's object is activated).
  std::vector<zen::Ref<zen::GameObject>> prefabs;
  /// Instances created per template when preloading.
  int noOfPreloadObjects = 20;
  /// Preload when the pool is created.
  bool autoPreload = true;
  /// Every instance the pool owns, active or not, in creation order.
  std::vector<zen::Ref<zen::GameObject>> list;
  /// Number of entries of `list`.
  int count = 0;

  void Awake() override;

  /// Replaces `list` by a new one holding `noOfPreloadObjects` instances of each template, in order.
  void PreloadObjects();
  /// The first idle instance of `prefab` (matched by name), or a new one. Returned inactive: the
  /// caller places and activates it. nullptr (with a log line) before the pool has been preloaded.
  zen::GameObject* Pool(const zen::GameObject* prefab);
  /// Pool of prefabs[index]; nullptr with a log line when out of range.
  zen::GameObject* Pool(int index);
  /// Pool of a template drawn uniformly from `prefabs`.
  zen::GameObject* PoolRandomly();
  /// Pool of the first template.
  zen::GameObject* PoolFirstPrefab();
  /// The first template, or nullptr.
  zen::GameObject* firstPrefab() const { return prefabs.empty() ? nullptr : prefabs[0].get(); }

  /// Removes `instance` from the pool and destroys it.
  void DestroyObject(zen::GameObject* instance);
  /// Removes `instance` from the pool without destroying it; an instance not in the pool changes nothing.
  void Remove(zen::GameObject* instance);
  /// Destroys every instance and empties the pool.
  void DestroyObjects();

  /// True once the pool has a list (after the first preload).
  bool hasList() const { return hasList_; }
  /// A new idle instance of `prefab` in the pool (made ahead of need: the pool grows now).
  zen::GameObject* CreateInstance(const zen::GameObject& prefab);

 private:
  bool hasList_ = false;
};
