// PuppetEvent: a reaction configured on a puppet behaviour: optionally switch the puppet to another
// behaviour (by type name) and call the bound actions.
#pragma once

#include <string>

#include "platform/scene/event.h"

namespace zen {

class Puppet;

struct PuppetEvent {
  /// Type name of the behaviour to switch to (PuppetBehaviour::TypeName); empty: no switch.
  std::string switchToBehaviour;
  /// Actions called after the switch, in the order added.
  Event<void()> actions;

  /// Nothing would happen when triggered.
  bool IsEmpty() const { return switchToBehaviour.empty() && actions.Empty(); }
  /// Switches `puppet`'s behaviour (when named) and calls the actions.
  void Trigger(Puppet& puppet);
};

}  // namespace zen
