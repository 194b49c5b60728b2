// PuppetSystem: the per-world part of the puppet package. After LateUpdate it blends every
// puppet's bones towards its muscles (the mapping); at the end of the frame it puts the animated
// pose back, so animation, game code and the next physics steps always see the animated bones.
#pragma once

#include <vector>

#include "platform/scene/world.h"

namespace zen {

class Puppet;

class PuppetSystem : public Subsystem {
 public:
  void AfterLateUpdate() override;
  void FrameEnd() override;

  /// Called by Puppet on enable and disable.
  void Add(Puppet* p);
  void Remove(Puppet* p);
  size_t count() const { return puppets_.size(); }

 private:
  std::vector<Puppet*> puppets_;
};

}  // namespace zen
