/*
 * Solves the contacts and joints of a physics step one island at a time, keeping the joints in a
 * fixed order. solveConstraints sorts the joints by island, notes where each island's run starts
 * and how long it is, then lets Bullet's island manager call processIsland. That call solves the
 * island at once or adds it to a batch, which Flush passes to the solver. The per-step pointers in
 * islands_ must be set before the island manager runs.
 */
#include "platform/physics/internal/zen_dynamics_world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace zen::internal {

namespace {
// A static body has a negative island tag, so the joint takes the other body's. If both are
// negative, so is the result: such joints sort first and get no entry in the island index.
int IslandOf(const btTypedConstraint* c) {
  const btCollisionObject& a = c->getRigidBodyA();
  const btCollisionObject& b = c->getRigidBodyB();
  return a.getIslandTag() >= 0 ? a.getIslandTag() : b.getIslandTag();
}
// By island as Bullet sorts them, and within an island in the order the joints were first built
// (physics_joints.cpp): a total order, so no removal or re-addition moves a joint's place.
struct ByIsland {
  bool operator()(const btTypedConstraint* l, const btTypedConstraint* r) const {
    const int a = IslandOf(l), b = IslandOf(r);
    if (a != b) return a < b;
    // Bullet's quickSort is not stable, so without this second key joints of one island could
    // change places between steps.
    return l->getUserConstraintType() < r->getUserConstraintType();
  }
};
}  // namespace

void ZenDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  m_sortedConstraints.resize(m_constraints.size());
  for (int i = 0; i < getNumConstraints(); i++) m_sortedConstraints[i] = m_constraints[i];
  m_sortedConstraints.quickSort(ByIsland());

  IslandSolver& s = islands_;
  s.info = &solverInfo;
  s.solver = m_constraintSolver;
  s.dispatcher = getDispatcher();
  s.debugDrawer = getDebugDrawer();
  s.sorted = getNumConstraints() ? &m_sortedConstraints[0] : nullptr;
  s.numSorted = m_sortedConstraints.size();
  size_t islandsUpper = size_t(getNumCollisionObjects()) + 1;
  if (s.first.size() < islandsUpper) {
    s.first.resize(islandsUpper);
    s.count.resize(islandsUpper);
  }
  // Only the counts are cleared, since a start index is read only where its count is above zero.
  std::fill(s.count.begin(), s.count.begin() + long(islandsUpper), 0);
  for (int i = 0; i < s.numSorted; ++i) {
    int id = IslandOf(s.sorted[i]);
    if (id < 0 || size_t(id) >= islandsUpper) continue;
    // The first joint met for an island marks the start of its run. Sorted islands 0, 0, 2 give
    // first[0] = 0 with count 2 and first[2] = 2 with count 1, while island 1 keeps count 0.
    if (s.count[size_t(id)]++ == 0) s.first[size_t(id)] = i;
  }
  s.batchBodies.resize(0);
  s.batchManifolds.resize(0);
  s.batchConstraints.resize(0);

  m_constraintSolver->prepareSolve(getCollisionWorld()->getNumCollisionObjects(),
                                   getCollisionWorld()->getDispatcher()->getNumManifolds());
  m_islandManager->buildAndProcessIslands(getCollisionWorld()->getDispatcher(), getCollisionWorld(), &s);
  // Islands still below the batch threshold are waiting in the batch; without this call they would
  // go unsolved this step.
  s.Flush();
  m_constraintSolver->allSolved(solverInfo, m_debugDrawer);
}

void ZenDynamicsWorld::IslandSolver::processIsland(btCollisionObject** bodies, int numBodies,
                                                   btPersistentManifold** manifolds, int numManifolds,
                                                   int islandId) {
  // A negative id means the islands were not split, so the one call gets every sorted joint.
  if (islandId < 0) {
    solver->solveGroup(bodies, numBodies, manifolds, numManifolds, sorted, numSorted, *info, debugDrawer,
                       dispatcher);
    return;
  }
  btTypedConstraint** start = nullptr;
  int n = 0;
  if (size_t(islandId) < count.size() && count[size_t(islandId)] > 0) {
    start = &sorted[first[size_t(islandId)]];
    n = count[size_t(islandId)];
  }
  if (info->m_minimumSolverBatchSize <= 1) {
    solver->solveGroup(bodies, numBodies, manifolds, numManifolds, start, n, *info, debugDrawer, dispatcher);
    return;
  }
  for (int i = 0; i < numBodies; i++) batchBodies.push_back(bodies[i]);
  for (int i = 0; i < numManifolds; i++) batchManifolds.push_back(manifolds[i]);
  for (int i = 0; i < n; i++) batchConstraints.push_back(start[i]);
  // Bodies do not count towards the threshold, and reaching it is not enough: with a minimum of
  // 128, 100 manifolds and 28 joints wait, and one more joint flushes.
  if ((batchConstraints.size() + batchManifolds.size()) > info->m_minimumSolverBatchSize) Flush();
}

void ZenDynamicsWorld::IslandSolver::Flush() {
  btCollisionObject** b = batchBodies.size() ? &batchBodies[0] : nullptr;
  btPersistentManifold** m = batchManifolds.size() ? &batchManifolds[0] : nullptr;
  btTypedConstraint** c = batchConstraints.size() ? &batchConstraints[0] : nullptr;
  solver->solveGroup(b, batchBodies.size(), m, batchManifolds.size(), c, batchConstraints.size(), *info,
                     debugDrawer, dispatcher);
  batchBodies.resize(0);
  batchManifolds.resize(0);
  batchConstraints.resize(0);
}

}  // namespace zen::internal
