/*
 * Keeps a table of named float properties, each with a setter and a getter, and uses the position
 * in the table as the id. Entries are replaced in place but not erased, so an id stays valid once
 * handed out.
 */
#include "platform/anim/anim_property.h"

#include <string>
#include <vector>

#include "platform/scene/game_object.h"

namespace zen {
namespace {

struct Entry {
  std::string name;
  AnimProperty::Setter setter;
  AnimProperty::Getter getter;
};

// Built on the first call, so registering from another file's static initialiser works whatever
// the initialisation order. "GameObject.active" takes id 0; a value of exactly 0.5 switches the
// object off.
std::vector<Entry>& Registry() {
  static std::vector<Entry> entries = [] {
    std::vector<Entry> e;
    e.push_back({"GameObject.active", [](GameObject& go, float v) { go.SetActive(v > 0.5f); },
                 [](const GameObject& go) { return go.activeSelf() ? 1.f : 0.f; }});
    return e;
  }();
  return entries;
}

}  // namespace

int AnimProperty::Register(std::string_view name, Setter setter, Getter getter) {
  auto& r = Registry();
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].name == name) {
      r[i].setter = std::move(setter);
      r[i].getter = std::move(getter);
      return int(i);
    }
  }
  r.push_back({std::string(name), std::move(setter), std::move(getter)});
  return int(r.size() - 1);
}

int AnimProperty::Find(std::string_view name) {
  auto& r = Registry();
  for (size_t i = 0; i < r.size(); ++i)
    if (r[i].name == name) return int(i);
  return -1;
}

// Ignores an id outside the table, so the -1 that Find returns for an unknown name can be passed
// straight in.
void AnimProperty::Set(int id, GameObject& target, float value) {
  auto& r = Registry();
  if (id < 0 || size_t(id) >= r.size() || !r[size_t(id)].setter) return;
  r[size_t(id)].setter(target, value);
}

float AnimProperty::Get(int id, const GameObject& target, float fallback) {
  auto& r = Registry();
  if (id < 0 || size_t(id) >= r.size() || !r[size_t(id)].getter) return fallback;
  return r[size_t(id)].getter(target);
}

}  // namespace zen
