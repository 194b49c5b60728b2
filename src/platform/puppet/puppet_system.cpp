#include "platform/puppet/puppet_system.h"

#include <algorithm>

#include "platform/physics/physics_world.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/game_object.h"

namespace zen {

bool PuppetSystem::defaultLevelOfDetail = false;

void PuppetSystem::Add(Puppet* p) {
  if (std::find(puppets_.begin(), puppets_.end(), p) == puppets_.end()) puppets_.push_back(p);
}

void PuppetSystem::Remove(Puppet* p) {
  std::erase(puppets_, p);
  std::erase(entering_, p);
}

void PuppetSystem::RequestEnter(Puppet* p) {
  if (std::find(entering_.begin(), entering_.end(), p) == entering_.end()) entering_.push_back(p);
}

int PuppetSystem::simulatedCount() const {
  int n = 0;
  for (const Puppet* p : puppets_) n += p->isSimulated() ? 1 : 0;
  return n;
}

int PuppetSystem::inWorldCount() const {
  int n = 0;
  for (const Puppet* p : puppets_) n += p->inWorld() ? 1 : 0;
  return n;
}

void PuppetSystem::ApplyBudget() {
  if (budget_ < 0) return;
  int simulated = simulatedCount();
  if (simulated <= budget_) return;
  scratch_.clear();
  for (Puppet* p : puppets_)
    if (!p->isAlive() && p->inWorld() && p->isSimulated() && !p->isFrozen()) scratch_.push_back(p);
  // Those that have rested longest, then those dead longest; stable, so ties keep their order.
  std::stable_sort(scratch_.begin(), scratch_.end(), [](const Puppet* a, const Puppet* b) {
    if (a->restingTime() != b->restingTime()) return a->restingTime() > b->restingTime();
    return a->deadTime() > b->deadTime();
  });
  for (Puppet* p : scratch_) {
    if (simulated <= budget_) break;
    p->Freeze();
    --simulated;
    ++budgetFreezes_;
  }
}

void PuppetSystem::FixedStep() {
  if (levelOfDetail_) ApplyBudget();
  if (entering_.empty()) return;
  // One pass of the physics world for the whole batch: it builds the joints at the rest pose.
  scratch_.swap(entering_);
  entering_.clear();
  for (Puppet* p : scratch_) p->EnterWorld();
  if (auto* physics = scratch_.front()->gameObject().world().GetSubsystem<PhysicsWorld>())
    physics->SyncTransforms();
  for (Puppet* p : scratch_) p->FinishEnterWorld();
  scratch_.clear();
}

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
