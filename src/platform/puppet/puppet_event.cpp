/*
 * Carries out a configured reaction, asking for the behaviour switch before calling the actions.
 */
#include "platform/puppet/puppet_event.h"

#include "platform/puppet/puppet.h"

namespace zen {

void PuppetEvent::Trigger(Puppet& puppet) {
  if (!switchToBehaviour.empty()) puppet.SwitchToBehaviour(switchToBehaviour);
  actions.Invoke();
}

}  // namespace zen
