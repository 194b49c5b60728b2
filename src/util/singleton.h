// A scene singleton found on demand: the first component of type T in the running scene, cached
// until it is destroyed.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/scene/log.h"
#include "platform/scene/world.h"

/// Cached lookup of the one T of the scene.
template <class T>
class Singleton : public zen::Behaviour {
 public:
  /// The cached instance, or the first T of the scene when none is cached (or it was destroyed);
  /// nullptr with a log line when the scene has none.
  static T* Instance() {
    if (!instance) {
      if (zen::World::Current()) instance = zen::FindObjectOfType<T>();
      if (!instance) {
        zen::Log::Error("An instance of " + TypeName() + " is needed in the scene, but there is none.");
        return nullptr;
      }
    }
    return instance.get();
  }

 protected:
  static inline zen::Ref<T> instance;

 private:
  static std::string TypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> n(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && n ? std::string(n.get()) : std::string(typeid(T).name());
  }
};
