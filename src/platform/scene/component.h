// Component: the base of everything attached to a GameObject, with the lifecycle hooks the world
// calls (see world.h for the order). Behaviour is the base of game scripts.
#pragma once

#include <string>
#include <string_view>

#include "platform/scene/object.h"
#include "platform/scene/routine.h"

namespace zen {

class GameObject;
class Transform;
class World;
class MessageTable;

class Component : public Object {
 public:
  Component() = default;
  /// Copies settings only (enabled); used when a hierarchy is instantiated.
  Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const { return *transform_; }
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  /// Enabling or disabling calls OnEnable / OnDisable when the object is active in the hierarchy.
  void SetEnabled(bool enabled);
  /// Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  /// Runs `r` on this component: synchronously up to its first wait, then resumed by the world.
  /// The routine stops when this component's object is deactivated or destroyed.
  RoutineHandle StartCoroutine(Routine r);
  void StopCoroutine(RoutineHandle h);
  void StopAllCoroutines();

  /// Sends a named message to every component of this component's object.
  void SendMessage(std::string_view name);
  template <class A>
  void SendMessage(std::string_view name, const A& arg);

  template <class T>
  T* GetComponent() const;

  const MessageTable* messageTable() const { return messages_; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  Transform* transform_ = nullptr;  // the object's own; kept here so the hot accessor is inline
  const MessageTable* messages_ = nullptr;
  Component* (*cloner_)(const Component&) = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool onEnableCalled_ = false;  // between OnEnable and OnDisable
  bool destroyQueued_ = false;
  uint8_t phases_ = 0;  // which of FixedUpdate/Update/LateUpdate the class overrides
  int slot_[3] = {-1, -1, -1};
  int routineCount_ = 0;
};

/// Base class of game scripts.
class Behaviour : public Component {
 public:
  using Component::Component;
};

}  // namespace zen
