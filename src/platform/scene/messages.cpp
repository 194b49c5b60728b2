/*
 * Stores each class's handlers as type-erased functions in a small list searched by name, and
 * checks the argument's type before a handler casts the raw pointer back.
 */
#include "platform/scene/messages.h"

#include <set>

#include "platform/scene/log.h"

namespace zen {
namespace {
// Shared by all tables and built on first use; std::less<> lets a string_view be looked up without
// making a string.
std::set<std::string, std::less<>>& KnownNames() {
  static std::set<std::string, std::less<>> names;
  return names;
}
}  // namespace

void MessageTable::Put(std::string_view name, const std::type_info& argType,
                       std::function<void(Component*, const void*)> fn) {
  for (auto& e : entries_) {
    // Replacing keeps names unique, and is why a base must register first: the later call wins.
    if (e.name == name) {  // a derived class overrides its base's handler
      e.argType = &argType;
      e.fn = std::move(fn);
      return;
    }
  }
  entries_.push_back({std::string(name), &argType, std::move(fn)});
  KnownNames().emplace(name);
}

bool MessageTable::Invoke(Component* c, std::string_view name, const void* arg,
                          const std::type_info& argType) const {
  for (auto& e : entries_) {
    if (e.name != name) continue;
    // Answers true even on a mismatch, because false means only that no handler has this name.
    if (*e.argType != argType) {
      if (*e.argType == typeid(void)) {
        e.fn(c, nullptr);  // a handler without a parameter ignores the argument
        return true;
      }
      Log::Warningf("SendMessage %.*s: argument type does not match the handler", int(name.size()),
                    name.data());
      return true;
    }
    e.fn(c, arg);
    return true;
  }
  return false;
}

bool MessageTable::Has(std::string_view name) const {
  for (auto& e : entries_)
    if (e.name == name) return true;
  return false;
}

std::vector<std::string> MessageTable::Names() const {
  std::vector<std::string> r;
  for (auto& e : entries_) r.push_back(e.name);
  return r;
}

bool MessageTable::IsKnown(std::string_view name) { return KnownNames().count(name) > 0; }

}  // namespace zen
