// Event<void(Args...)>: a multicast list of handlers called in the order they were added.
// Adding or removing handlers while the event is being raised is safe: removed handlers are not
// called again, added ones are called from the next raise on.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace zen {

/// Identifies one added handler; used to remove it.
struct Connection {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

template <class Sig>
class Event;

template <class... Args>
class Event<void(Args...)> {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  /// Handlers belong to one event instance: a copied component starts with no subscribers.
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

  /// Adds a free function or lambda; remove it with the returned connection.
  Connection Add(Handler h) { return AddEntry(std::move(h), nullptr, 0); }
  /// Adds a plain function; removing the same function pointer removes it.
  Connection Add(void (*fn)(Args...)) { return AddEntry(Handler(fn), reinterpret_cast<const void*>(fn), 0); }
  /// Adds a member function on `obj`; Remove(obj, fn) with the same pair removes it.
  template <class T>
  Connection Add(T* obj, void (T::*fn)(Args...)) {
    return AddEntry([obj, fn](Args... a) { (obj->*fn)(a...); }, obj, MemberKey(fn));
  }
  void Remove(Connection c) {
    for (auto& e : entries_)
      if (e.id == c.id && e.live) {
        Kill(e);
        return;
      }
  }
  void Remove(void (*fn)(Args...)) { RemoveKey(reinterpret_cast<const void*>(fn), 0); }
  template <class T>
  void Remove(T* obj, void (T::*fn)(Args...)) {
    RemoveKey(obj, MemberKey(fn));
  }
  void Clear() {
    for (auto& e : entries_)
      if (e.live) Kill(e);
  }

  /// Calls every live handler in the order added.
  void Invoke(Args... args) {
    ++depth_;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
      if (entries_[i].live) {
        Handler& h = entries_[i].fn;
        h(args...);
      }
    }
    if (--depth_ == 0 && dead_ > 0) Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

  size_t Count() const { return entries_.size() - dead_; }
  bool Empty() const { return Count() == 0; }

 private:
  struct Entry {
    Handler fn;
    const void* obj;
    uintptr_t key;
    uint64_t id;
    bool live;
  };
  template <class F>
  static uintptr_t MemberKey(F fn) {
    // A stable key for a member function pointer, for identity comparison only.
    uintptr_t k = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&fn);
    for (size_t i = 0; i < sizeof(fn); ++i) k = k * 131 + p[i];
    return k | 1;
  }
  Connection AddEntry(Handler h, const void* obj, uintptr_t key) {
    uint64_t id = ++nextId_;
    entries_.push_back({std::move(h), obj, key, id, true});
    return {id};
  }
  void RemoveKey(const void* obj, uintptr_t key) {
    for (auto& e : entries_)
      if (e.live && e.obj == obj && e.key == key) {
        Kill(e);
        return;
      }
  }
  void Kill(Entry& e) {
    e.live = false;
    ++dead_;
    if (depth_ == 0) Compact();
  }
  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.live; });
    dead_ = 0;
  }

  std::vector<Entry> entries_;
  uint64_t nextId_ = 0;
  int depth_ = 0;
  size_t dead_ = 0;
};

/// Removes its handler when it goes out of scope, so a subscription cannot outlive its owner.
template <class Sig>
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Event<Sig>& e, Connection c) : event_(&e), c_(c) {}
  ScopedConnection(const ScopedConnection&) {}
  ScopedConnection& operator=(const ScopedConnection&) {
    Disconnect();
    return *this;
  }
  ~ScopedConnection() { Disconnect(); }
  void Disconnect() {
    if (event_ && c_) event_->Remove(c_);
    event_ = nullptr;
    c_ = {};
  }

 private:
  Event<Sig>* event_ = nullptr;
  Connection c_;
};

}  // namespace zen
