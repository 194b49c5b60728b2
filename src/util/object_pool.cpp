/*
 * Creates instances as inactive children of the pool and hands them out again by scanning the list
 * for a free one whose name matches the template. Preloading must come first, since a lookup by
 * template fails until a list exists. Handing out changes no state: two calls without activating
 * the first result in between return the same object.
 */
#include "util/object_pool.h"

#include <algorithm>

#include "platform/scene/log.h"
#include "platform/scene/random.h"
#include "platform/scene/world.h"

void ObjectPool::Awake() {
  if (autoPreload) PreloadObjects();
}

void ObjectPool::PreloadObjects() {
  list = {};
  count = 0;
  hasList_ = true;
  // The clamp keeps a negative preload count from turning into a huge size_t.
  list.reserve(prefabs.size() * size_t(std::max(noOfPreloadObjects, 0)));
  for (auto& prefab : prefabs) {
    if (!prefab) {
      zen::Log::Warningf("ObjectPool '%s': a template is missing", name().c_str());
      continue;
    }
    for (int i = 0; i < noOfPreloadObjects; ++i) CreateInstance(*prefab);
  }
}

zen::GameObject* ObjectPool::CreateInstance(const zen::GameObject& prefab) {
  zen::GameObject* go = zen::Instantiate(prefab, &transform());
  go->SetName(prefab.name());
  go->SetActive(false);
  list.push_back(go);
  count = int(list.size());
  return go;
}

zen::GameObject* ObjectPool::Pool(const zen::GameObject* prefab) {
  if (!prefab) {
    zen::Log::Warningf("ObjectPool '%s': Pool without a template", name().c_str());
    return nullptr;
  }
  if (!hasList_) {
    zen::Log::Errorf("ObjectPool '%s': Pool before PreloadObjects", name().c_str());
    return nullptr;
  }
  for (int i = 0; i < count && i < int(list.size()); ++i) {
    zen::GameObject* go = list[size_t(i)].get();
    // Templates with equal names share instances. Entries whose object is gone or awaits
    // destruction are passed over.
    if (go && !go->activeSelf() && !go->isDestroyQueued() && go->name() == prefab->name()) return go;
  }
  return CreateInstance(*prefab);
}

zen::GameObject* ObjectPool::Pool(int index) {
  if (index < 0 || index >= int(prefabs.size())) {
    zen::Log::Warningf("ObjectPool '%s': no template %d", name().c_str(), index);
    return nullptr;
  }
  return Pool(prefabs[size_t(index)].get());
}

zen::GameObject* ObjectPool::PoolRandomly() {
  // With no templates, index 0 is out of range, so this logs and yields nullptr without a draw.
  if (prefabs.empty()) return Pool(0);
  return Pool(zen::Random::Range(0, int(prefabs.size())));
}

zen::GameObject* ObjectPool::PoolFirstPrefab() { return Pool(0); }

void ObjectPool::Remove(zen::GameObject* instance) {
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const zen::Ref<zen::GameObject>& r) { return r == instance; });
  if (it == list.end()) return;
  list.erase(it);
  count = int(list.size());
}

void ObjectPool::DestroyObject(zen::GameObject* instance) {
  Remove(instance);
  zen::Destroy(instance);
}

// The pool still counts as preloaded afterwards, so the next request creates a new instance.
void ObjectPool::DestroyObjects() {
  for (auto& r : list) zen::Destroy(r.get());
  list.clear();
  count = 0;
}
