// Named messages: SendMessage(object, "OnFall") calls the handler of that name on every component
// of the object that has one. Handlers are registered per class with a static RegisterMessages:
//
//   class PlayerView : public Behaviour {
//    public:
//     static void RegisterMessages(MessageTable& t) { t.Add("OnFall", &PlayerView::OnFall); }
//     void OnFall();
//   };
//
// A derived class calls its base's RegisterMessages first to inherit its handlers.
// The argument's static type must match the handler's parameter type exactly (after removing
// const and references): send a Collider& as SendMessage<Collider>("OnTriggerEnter", c).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace zen {

class Component;

class MessageTable {
 public:
  template <class T>
  void Add(std::string_view name, void (T::*fn)()) {
    Put(name, typeid(void), [fn](Component* c, const void*) { (static_cast<T*>(c)->*fn)(); });
  }
  template <class T, class A>
  void Add(std::string_view name, void (T::*fn)(A)) {
    using D = std::decay_t<A>;
    Put(name, typeid(D), [fn](Component* c, const void* arg) {
      (static_cast<T*>(c)->*fn)(*const_cast<D*>(static_cast<const D*>(arg)));
    });
  }

  /// Calls the handler `name` on `c`. Answers false when this table has no such handler.
  /// A handler taking an argument of another type is reported once in the log and not called.
  bool Invoke(Component* c, std::string_view name, const void* arg, const std::type_info& argType) const;
  bool Has(std::string_view name) const;
  std::vector<std::string> Names() const;

  /// Table of class T, built once from T::RegisterMessages (empty when T has none).
  template <class T>
  static const MessageTable* For() {
    static const MessageTable table = [] {
      MessageTable t;
      if constexpr (requires(MessageTable & m) { T::RegisterMessages(m); }) T::RegisterMessages(t);
      return t;
    }();
    return &table;
  }
  /// True when any class whose table has been built handles `name`; catches misspelt names in tests.
  static bool IsKnown(std::string_view name);

 private:
  struct Entry {
    std::string name;
    const std::type_info* argType;
    std::function<void(Component*, const void*)> fn;
  };
  void Put(std::string_view name, const std::type_info& argType,
           std::function<void(Component*, const void*)> fn);
  std::vector<Entry> entries_;
};

}  // namespace zen
