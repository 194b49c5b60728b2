// GameObject: a named node of the scene with a Transform, a tag, a layer, an active flag and
// components. Objects are owned by the world; game code holds them through Ref<GameObject>.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/messages.h"
#include "platform/scene/transform.h"

namespace zen {

class World;

class GameObject final : public Object {
 public:
  /// Creates an active root object in the current world.
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  /// Finds an active object by name (first in creation order), or nullptr.
  static GameObject* Find(std::string_view name);
  /// All active objects with `tag`.
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  /// Physics and render layer, 0..31.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activation runs Awake (first time) and OnEnable for the subtree; deactivation OnDisable.
  void SetActive(bool active);

  /// Creates and attaches a component. On an active object it gets Awake and OnEnable at once.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);

  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> v;
    GetComponents(v);
    return v;
  }
  /// This object first, then descendants depth-first; inactive ones only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// The same, appended to `out` (a caller's buffer allocates nothing once it has grown).
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    Collect(out, includeInactive);
  }
  /// This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Changes whenever a component is added or removed: lets a walk keep what it found on the object.
  uint32_t componentsVersion() const { return componentsVersion_; }

  /// Calls the handler `name` on every component of this object that has one.
  void SendMessage(std::string_view name);
  template <class A>
  void SendMessage(std::string_view name, const A& arg) {
    Dispatch(name, &arg, typeid(A));
  }
  /// Like SendMessage, on this object and all its descendants.
  void BroadcastMessage(std::string_view name);

  /// Destroy has been requested and takes effect at the end of the frame.
  bool isDestroyQueued() const { return destroyQueued_; }
  /// Marked to survive scene loads.
  bool survivesSceneLoad() const { return dontDestroy_; }
  World& world() const { return *world_; }

 private:
  friend class World;
  friend class Transform;
  GameObject(World* w, std::string name);
  void Dispatch(std::string_view name, const void* arg, const std::type_info& t);
  template <class T>
  static T* Find(const GameObject& go);
  template <class T>
  void Collect(std::vector<T*>& out, bool includeInactive) const;

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t componentsVersion_ = 0;
  int layer_ = 0;
  int index_ = -1;  // slot in the world's object list
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyQueued_ = false;
  bool dontDestroy_ = false;
  bool isTemplate_ = false;
  bool constructing_ = false;
};

namespace internal {
void AttachComponent(GameObject& go, Component* c, const MessageTable* table,
                     Component* (*cloner)(const Component&), uint8_t phases);

template <class T>
constexpr uint8_t PhasesOf() {
  uint8_t p = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) p |= 1;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) p |= 2;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) p |= 4;
  return p;
}

template <class T>
Component* (*ClonerOf())(const Component&) {
  if constexpr (std::is_copy_constructible_v<T>)
    return [](const Component& c) -> Component* { return new T(static_cast<const T&>(c)); };
  else
    return nullptr;
}
}  // namespace internal

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  T* c = new T(std::forward<Args>(args)...);
  internal::AttachComponent(*this, c, MessageTable::For<T>(), internal::ClonerOf<T>(),
                            internal::PhasesOf<T>());
  return c;
}

template <class T>
T* GameObject::Find(const GameObject& go) {
  for (auto& c : go.components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* GameObject::GetComponent() const {
  if constexpr (std::is_same_v<T, Transform>)
    return const_cast<Transform*>(&transform_);
  else
    return Find<T>(*this);
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* ch : transform_.children())
    if (T* t = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::Collect(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents(out);
  for (Transform* ch : transform_.children()) ch->gameObject().Collect(out, includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  Collect(out, includeInactive);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

template <class A>
void Component::SendMessage(std::string_view name, const A& arg) {
  gameObject_->SendMessage(name, arg);
}

}  // namespace zen
