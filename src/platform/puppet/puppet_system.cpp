#include "platform/puppet/puppet_system.h"

#include <algorithm>

#include "platform/puppet/puppet.h"

namespace zen {

void PuppetSystem::Add(Puppet* p) {
  if (std::find(puppets_.begin(), puppets_.end(), p) == puppets_.end()) puppets_.push_back(p);
}

void PuppetSystem::Remove(Puppet* p) { std::erase(puppets_, p); }

void PuppetSystem::AfterLateUpdate() {
  // By index: a behaviour's late hook may disable a puppet (which removes it).
  for (size_t i = 0; i < puppets_.size(); ++i) {
    Puppet* p = puppets_[i];
    p->LateStep();
    if (i < puppets_.size() && puppets_[i] != p) --i;
  }
}

void PuppetSystem::FrameEnd() {
  for (Puppet* p : puppets_) p->RestoreAnimatedPose();
}

}  // namespace zen
