/*
 * Ties a behaviour to its puppet on enable, and on disable ends an activation that is still
 * running.
 */
#include "platform/puppet/puppet_behaviour.h"

#include "platform/puppet/puppet.h"
#include "platform/scene/game_object.h"

namespace zen {

void PuppetBehaviour::OnEnable() {
  if (!puppet) puppet = gameObject().GetComponentInParent<Puppet>();
  if (!puppet) puppet = transform().root().gameObject().GetComponentInChildren<Puppet>(true);
  if (puppet) puppet->RegisterBehaviour(this);
}

void PuppetBehaviour::OnDisable() {
  if (!activated_) return;
  // Cleared first, so OnDeactivate already sees isActivated() as false.
  activated_ = false;
  OnDeactivate();
}

}  // namespace zen
