/*
 * Implements the parts of a scene object that need the world or walk over components and children.
 * Creation, activation and attachment are handed to the world, searches run over its object list,
 * and messages go through one dispatch loop over the object's components.
 */
#include "platform/scene/game_object.h"

#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace zen {

GameObject::GameObject(World* w, std::string name) : world_(w), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() {
  // Components go first so that their destructors still see a live object.
  while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return World::Get().CreateObject(std::move(name), parent);
}

GameObject* GameObject::Find(std::string_view name) {
  GameObject* found = nullptr;
  World::Get().ForEachObject([&](GameObject& o) {
    // The walk has no early exit, so `found` makes it ignore everything after the first match.
    if (!found && o.activeInHierarchy() && o.name() == name) found = &o;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> r;
  World::Get().ForEachObject([&](GameObject& o) {
    if (o.activeInHierarchy() && o.tag() == tag) r.push_back(&o);
  });
  return r;
}

void GameObject::SetLayer(int layer) {
  // An invalid layer is logged and the old one stays in force.
  if (layer < 0 || layer > 31) {
    Log::Warningf("SetLayer: layer %d of %s is outside 0..31", layer, name_.c_str());
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool active) { world_->ChangeActive(*this, active); }

// A null argument with the type void marks a message without an argument; the template overload
// passes the address and type of its own.
void GameObject::SendMessage(std::string_view name) { Dispatch(name, nullptr, typeid(void)); }

void GameObject::Dispatch(std::string_view name, const void* arg, const std::type_info& t) {
  // Index loop: handlers may add components while the message is delivered; a handler that
  // destroys this object at once ends the delivery.
  Ref<GameObject> alive(this);
  // The size is read again on each pass, so a component appended by a handler gets this message
  // too.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    // Components without a message table are skipped.
    if (c->messages_) c->messages_->Invoke(c, name, arg, t);
    if (!alive) return;
  }
}

// Parents are served before their children, depth-first, and inactive children are not left out.
void GameObject::BroadcastMessage(std::string_view name) {
  SendMessage(name);
  auto kids = transform_.children();
  for (Transform* c : kids) c->gameObject().BroadcastMessage(name);
}

namespace internal {
// Lets the AddComponent template in the header attach through the world while World is only
// forward-declared there.
void AttachComponent(GameObject& go, Component* c, const MessageTable* table,
                     Component* (*cloner)(const Component&), uint8_t phases) {
  go.world().Attach(go, c, table, cloner, phases);
}
}  // namespace internal

}  // namespace zen
