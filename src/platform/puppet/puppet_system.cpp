#include "platform/puppet/puppet_system.h"

#include <algorithm>

#include "platform/physics/physics_world.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/game_object.h"

namespace zen {

bool PuppetSystem::defaultLevelOfDetail = true;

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
  ranked_.clear();
  for (size_t i = 0; i < puppets_.size(); ++i)
    if (Puppet* p = puppets_[i]; !p->isAlive() && p->inWorld() && p->isSimulated() && !p->isFrozen() &&
                                 (p->restingTime() > 0 || p->deadTime() >= FALL_SECONDS ||
                                  (p->deadTime() >= LIE_SECONDS && p->Lies())))
      ranked_.emplace_back(int(i), p);
  // Those that have rested longest, then those dead longest, ties in the system's order (a plain
  // sort with the place as the last key: std::stable_sort takes a buffer from the heap).
  std::sort(ranked_.begin(), ranked_.end(), [](const auto& a, const auto& b) {
    if (a.second->restingTime() != b.second->restingTime())
      return a.second->restingTime() > b.second->restingTime();
    if (a.second->deadTime() != b.second->deadTime()) return a.second->deadTime() > b.second->deadTime();
    return a.first < b.first;
  });
  for (auto& entry : ranked_) {
    if (simulated <= budget_) break;
    entry.second->Freeze();
    --simulated;
    ++budgetFreezes_;
  }
}

void PuppetSystem::FixedStep() {
  if (levelOfDetail_) ApplyBudget();
  if (entering_.empty()) return;
  // One pass of the physics world's structure for the whole batch: it builds the joints at the
  // rest pose. Moving the rest of the world waits for the step.
  scratch_.swap(entering_);
  entering_.clear();
  worldEntries_ += int(scratch_.size());
  for (Puppet* p : scratch_) p->EnterWorld();
  if (auto* physics = scratch_.front()->gameObject().world().GetSubsystem<PhysicsWorld>())
    physics->ResolveStructure();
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
  for (Puppet* p : puppets_) p->EndFrame();
}

}  // namespace zen
