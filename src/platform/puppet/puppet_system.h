// PuppetSystem: the per-world part of the puppet package. After LateUpdate it blends every
// puppet's bones towards its muscles (the mapping); at the end of the frame it puts the animated
// pose back, so animation, game code and the next physics steps always see the animated bones.
// (A corpse frozen out of the world whose bones stood still keeps its lying pose between frames:
// it is not mapped again, and whatever moves or wakes it gets the animated pose back first.)
//
// It also holds the level of detail of the world's puppets: whether a puppet that follows its
// animation undisturbed may leave the physics world (see Puppet), and a budget of simulated
// ragdolls. Once per fixed step, after the components' FixedUpdate and before the physics step,
// it freezes the corpses beyond the budget (those that have rested longest first, once they have
// fallen; the living are never refused) and brings back in one batch the puppets that asked to enter the
// world.
#pragma once

#include <utility>
#include <vector>

#include "platform/scene/world.h"

namespace zen {

class Puppet;

class PuppetSystem : public Subsystem {
 public:
  /// Simulated ragdolls a world allows by default before corpses are frozen.
  static constexpr int DEFAULT_BUDGET = 48;
  /// Seconds a corpse that has not come to rest yet falls before the budget may freeze it: frozen
  /// at once, the dead of a crowd stood frozen upright among the living.
  static constexpr float FALL_SECONDS = 2;
  /// A corpse already lying still may be frozen this many seconds after death: most are down and
  /// still well before FALL_SECONDS, and a dying crowd's corpses are the most simulated ragdolls.
  static constexpr float LIE_SECONDS = 1;
  /// Whether new worlds start with the level of detail on.
  static bool defaultLevelOfDetail;

  /// Before the physics step, so bodies that enter are there for it.
  int order() const override { return -10; }
  void FixedStep() override;
  void AfterLateUpdate() override;
  void FrameEnd() override;

  /// Level of detail on or off (off: every puppet stays in the physics world, as built).
  bool levelOfDetail() const { return levelOfDetail_; }
  void SetLevelOfDetail(bool on) { levelOfDetail_ = on; }
  /// Most ragdolls simulated at once (level of detail on); negative: no limit.
  int simulatedBudget() const { return budget_; }
  void SetSimulatedBudget(int n) { budget_ = n; }

  /// Called by Puppet on enable and disable.
  void Add(Puppet* p);
  void Remove(Puppet* p);
  /// Called by Puppet: bring its bodies back before the next physics step.
  void RequestEnter(Puppet* p);
  size_t count() const { return puppets_.size(); }
  /// Census: puppets simulated now, and puppets whose muscles are in the physics world.
  int simulatedCount() const;
  int inWorldCount() const;
  /// Corpses frozen by the budget so far.
  int budgetFreezes() const { return budgetFreezes_; }
  /// Puppets that came back into the physics world so far.
  int worldEntries() const { return worldEntries_; }

 private:
  void ApplyBudget();
  std::vector<Puppet*> puppets_;
  std::vector<Puppet*> entering_;
  std::vector<Puppet*> scratch_;
  std::vector<std::pair<int, Puppet*>> ranked_;  // the budget's corpses with their places
  bool levelOfDetail_ = defaultLevelOfDetail;
  int budget_ = DEFAULT_BUDGET;
  int budgetFreezes_ = 0;
  int worldEntries_ = 0;
};

}  // namespace zen
