// The Bullet world the physics module steps. It solves islands exactly as Bullet's own world does,
// but finds each island's joints through a table instead of scanning the sorted joint list from the
// island's first joint to its end (Bullet's cost grows with islands x joints; ours with joints).
// Within an island the joints come in the order they were first built (see ByIsland).
#pragma once

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace zen::internal {

class ZenDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void solveConstraints(btContactSolverInfo& solverInfo) override;

 private:
  struct IslandSolver : btSimulationIslandManager::IslandCallback {
    void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                       int numManifolds, int islandId) override;
    void Flush();
    btContactSolverInfo* info = nullptr;
    btConstraintSolver* solver = nullptr;
    btDispatcher* dispatcher = nullptr;
    btIDebugDraw* debugDrawer = nullptr;
    btTypedConstraint** sorted = nullptr;
    int numSorted = 0;
    std::vector<int> first, count;  // per island id: its range in `sorted`
    btAlignedObjectArray<btCollisionObject*> batchBodies;
    btAlignedObjectArray<btPersistentManifold*> batchManifolds;
    btAlignedObjectArray<btTypedConstraint*> batchConstraints;
  };
  IslandSolver islands_;
};

}  // namespace zen::internal
