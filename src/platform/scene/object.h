// The base of everything that lives in a scene, and Ref<T>, the weak reference game code holds.
// A Ref reads as none once its object is destroyed; it is cheap to copy and owns nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace zen {

class Object;

namespace internal {
/// Shared between an object and the refs to it; outlives the object while refs remain.
struct LifeBlock {
  uint32_t refs = 0;
  bool alive = true;
};

/// While a hierarchy is being cloned, copied refs that point into the original are redirected to
/// the matching clones. Set by the world during Instantiate only.
class CloneContext {
 public:
  using Retarget = void (*)(void* ref, Object* target);
  virtual void AddFixup(void* ref, Object* source, Retarget fn) = 0;
  virtual void RemoveFixup(void* ref) = 0;
  static CloneContext* current;
};
}  // namespace internal

class Object {
 public:
  Object() = default;
  /// A copy is a new object: it shares no identity with the original.
  Object(const Object&) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  /// False once the object has been destroyed (only observable through refs).
  bool IsAlive() const { return !dead_; }
  /// Stable serial number of the object, unique for the run; used for deterministic ordering.
  uint64_t instanceId() const { return id_; }

  internal::LifeBlock* AcquireLife();
  static void ReleaseLife(internal::LifeBlock* b);

 protected:
  /// Marks the object destroyed: every ref to it reads as none from now on.
  void MarkDestroyed();

 private:
  internal::LifeBlock* life_ = nullptr;
  bool dead_ = false;
  uint64_t id_ = NextId();
  static uint64_t NextId();
};

/// Weak reference to an Object-derived T. It stores the Object, so a class may hold refs to
/// classes it only declares; using the target (get, ->) needs the full type.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  Ref(T& p) { Reset(&p); }
  Ref(const Ref& o) { CopyFrom(o); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    Reset(o.get());
  }
  Ref(Ref&& o) noexcept {
    CopyFrom(o);
    o.ResetObject(nullptr);
  }
  Ref& operator=(const Ref& o) {
    if (this != &o) CopyFrom(o);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      CopyFrom(o);
      o.ResetObject(nullptr);
    }
    return *this;
  }
  Ref& operator=(T* p) {
    Reset(p);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    ResetObject(nullptr);
    return *this;
  }
  ~Ref() {
    if (internal::CloneContext::current) internal::CloneContext::current->RemoveFixup(this);
    Object::ReleaseLife(block_);
  }

  /// The object, or nullptr when none was set or it has been destroyed.
  T* get() const { return block_ && block_->alive ? static_cast<T*>(obj_) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return block_ && block_->alive; }
  bool operator==(const Ref& o) const { return alive() == o.alive(); }
  bool operator==(std::nullptr_t) const { return !bool(*this); }
  bool operator==(const T* p) const { return get() == p; }

  void Reset(T* p) { ResetObject(p ? static_cast<Object*>(p) : nullptr); }

 private:
  template <class U>
  friend class Ref;
  Object* alive() const { return block_ && block_->alive ? obj_ : nullptr; }
  void ResetObject(Object* o) {
    Object::ReleaseLife(block_);
    obj_ = o;
    block_ = o ? o->AcquireLife() : nullptr;
  }
  void CopyFrom(const Ref& o) {
    if (internal::CloneContext::current) internal::CloneContext::current->RemoveFixup(this);
    Object* target = o.alive();
    ResetObject(target);
    if (target && internal::CloneContext::current)
      internal::CloneContext::current->AddFixup(this, target, &Ref::Retarget);
  }
  // The clone of an object has the object's own type, so no cast is needed.
  static void Retarget(void* ref, Object* target) { static_cast<Ref*>(ref)->ResetObject(target); }

  Object* obj_ = nullptr;
  internal::LifeBlock* block_ = nullptr;
};

}  // namespace zen
