// Physics figures: stepping soldier-sized ragdolls through the engine's physics layer, against a
// bare Bullet world holding the same bodies and constraints, built and stepped in the same run.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace {

using namespace zen;

// Rows of this table are turned into chained capsule bodies by BuildSoldier, which RunRagdolls
// calls once per soldier. BareWorld then copies the resulting Bullet objects and constraints, and
// both worlds get the same PoseTarget rotations before each step, so their times can be divided.
// Joints, targets and constraints are matched purely by index, so the order of creation has to
// stay the same throughout.
struct Bone {
  const char* name;
  // A parent must stand above its children in the table, because BuildSoldier looks it up among
  // the bones already made.
  int parent;   // index into the table, -1 for the pelvis
  Vec3 pivot;   // joint position, soldier space
  // An offset from the pivot in the bone's own axes, so a positive y, as on the chest and head,
  // puts the capsule above the joint.
  Vec3 center;  // collider centre below the pivot
  float radius, height;
  int direction;
  float mass;
};

// Eleven parts: about what a soldier's ragdoll has.
const Bone kBones[] = {
    {"Pelvis", -1, {0, 1.0f, 0}, {0, 0, 0}, 0.13f, 0.36f, 0, 10},
    {"Chest", 0, {0, 1.15f, 0}, {0, 0.15f, 0}, 0.15f, 0.42f, 0, 10},
    {"Head", 1, {0, 1.5f, 0}, {0, 0.13f, 0}, 0.11f, 0.26f, 1, 4},
    {"ArmL", 1, {-0.26f, 1.42f, 0}, {0, -0.15f, 0}, 0.055f, 0.32f, 1, 2},
    {"ForearmL", 3, {-0.26f, 1.12f, 0}, {0, -0.14f, 0}, 0.05f, 0.3f, 1, 1.5f},
    {"ArmR", 1, {0.26f, 1.42f, 0}, {0, -0.15f, 0}, 0.055f, 0.32f, 1, 2},
    {"ForearmR", 5, {0.26f, 1.12f, 0}, {0, -0.14f, 0}, 0.05f, 0.3f, 1, 1.5f},
    {"ThighL", 0, {-0.1f, 0.95f, 0}, {0, -0.22f, 0}, 0.07f, 0.45f, 1, 6},
    {"ShinL", 7, {-0.1f, 0.5f, 0}, {0, -0.235f, 0}, 0.06f, 0.5f, 1, 4},
    {"ThighR", 0, {0.1f, 0.95f, 0}, {0, -0.22f, 0}, 0.07f, 0.45f, 1, 6},
    {"ShinR", 9, {0.1f, 0.5f, 0}, {0, -0.235f, 0}, 0.06f, 0.5f, 1, 4},
};
constexpr int kBoneCount = int(sizeof(kBones) / sizeof(kBones[0]));

/// The pose the drives pull towards at time t: a slow sway, different per part.
Quat PoseTarget(int bone, int soldier, float t) {
  // The angle stays within 15 either way and repeats about every 3.14 s, or 157 steps of 0.02 s.
  // At t = 0 bone 0 of soldier 0 gets 0 and bone 1 gets 15 * sin(0.7), about 9.7.
  float a = 15.f * std::sin(2.f * t + 0.7f * float(bone) + 0.3f * float(soldier));
  return Quat::AngleAxis(a, bone % 2 ? Vec3::Right() : Vec3::Forward());
}

// Appends one joint per table row to `joints`, in table order, so the joint of bone b of soldier s
// sits at s * kBoneCount + b. RunRagdolls relies on this to work out bone and soldier from the
// index.
void BuildSoldier(const Vec3& at, float yaw, std::vector<ConfigurableJoint*>& joints) {
  GameObject* root = GameObject::Create("Soldier");
  root->transform().SetPositionAndRotation(at, Quat::Euler(0, yaw, 0));
  std::vector<GameObject*> made;
  for (int i = 0; i < kBoneCount; ++i) {
    const Bone& b = kBones[i];
    Transform* parent = b.parent < 0 ? &root->transform() : &made[size_t(b.parent)]->transform();
    GameObject* g = GameObject::Create(b.name, parent);
    g->SetLayer(9);
    // Pivots are in soldier space but each bone hangs under its parent bone, so they are converted
    // to world positions. Used as local positions they would add up along the chain: the chest
    // would end at 1.0 + 1.15 = 2.15 instead of 1.15.
    g->transform().SetPositionAndRotation(root->transform().TransformPoint(b.pivot),
                                          root->transform().rotation());
    auto* c = g->AddComponent<CapsuleCollider>();
    c->SetCenter(b.center);
    c->SetRadius(b.radius);
    c->SetHeight(b.height);
    c->SetDirection(b.direction);
    g->AddComponent<Rigidbody>()->SetMass(b.mass);
    auto* j = g->AddComponent<ConfigurableJoint>();
    if (b.parent >= 0) j->SetConnectedBody(made[size_t(b.parent)]->GetComponent<Rigidbody>());
    j->SetXMotion(ConfigurableJointMotion::Locked);
    j->SetYMotion(ConfigurableJointMotion::Locked);
    j->SetZMotion(ConfigurableJointMotion::Locked);
    // The pelvis has no parent bone, so it gets neither a connected body nor these limits. For the
    // rest, the 15 degree sway is smaller than every limit set here.
    if (b.parent >= 0) {
      j->SetAngularXMotion(ConfigurableJointMotion::Limited);
      j->SetLowAngularXLimit({-60});
      j->SetHighAngularXLimit({60});
      j->SetAngularYMotion(ConfigurableJointMotion::Limited);
      j->SetAngularYLimit({40});
      j->SetAngularZMotion(ConfigurableJointMotion::Limited);
      j->SetAngularZLimit({40});
    }
    j->SetRotationDriveMode(RotationDriveMode::Slerp);
    j->SetSlerpDrive({800, 40, 1e4f});
    joints.push_back(j);
    made.push_back(g);
  }
}

/// A bare Bullet world with copies of every object and constraint of `src`, in the same order.
struct BareWorld {
  // Members are destroyed in reverse order, so the world goes before the solver, broadphase,
  // dispatcher and configuration it points to. The collision shapes are borrowed from `src`, whose
  // owner must outlive this object.
  btDefaultCollisionConstructionInfo info;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> constraints;

  explicit BareWorld(btDiscreteDynamicsWorld& src) {
    // The pool sizes have to be set before the configuration is constructed, since it allocates
    // its pools from `info`.
    info.m_defaultMaxPersistentManifoldPoolSize = 16384;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 16384;
    config = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get());
    world->setGravity(src.getGravity());
    world->setForceUpdateAllAabbs(false);
    world->getSolverInfo().m_numIterations = src.getSolverInfo().m_numIterations;
    // Leads from each source body to its copy, so that the constraints can be attached to the
    // copies.
    std::unordered_map<const btCollisionObject*, btRigidBody*> map;
    auto& arr = src.getCollisionObjectArray();
    // Copying in array order keeps equal indices on equal objects, which the comparison at the end
    // of RunRagdolls needs.
    for (int i = 0; i < arr.size(); ++i) {
      btCollisionObject* o = arr[i];
      int group = o->getBroadphaseHandle()->m_collisionFilterGroup,
          mask = o->getBroadphaseHandle()->m_collisionFilterMask;
      if (btRigidBody* b = btRigidBody::upcast(o)) {
        // Bullet stores inverse mass and inertia but is constructed from the plain values, so they
        // are inverted back: 0.1 becomes 10. A zero inverse means immovable and stays 0 rather
        // than being divided by.
        btVector3 inv = b->getInvInertiaDiagLocal();
        btRigidBody::btRigidBodyConstructionInfo ci(
            b->getInvMass() > 0 ? 1 / b->getInvMass() : 0, nullptr, b->getCollisionShape(),
            btVector3(inv.x() ? 1 / inv.x() : 0, inv.y() ? 1 / inv.y() : 0, inv.z() ? 1 / inv.z() : 0));
        // Without a motion state (the nullptr above) the body takes its starting pose from this
        // field.
        ci.m_startWorldTransform = b->getWorldTransform();
        ci.m_linearDamping = b->getLinearDamping();
        ci.m_angularDamping = b->getAngularDamping();
        ci.m_friction = b->getFriction();
        ci.m_linearSleepingThreshold = b->getLinearSleepingThreshold();
        ci.m_angularSleepingThreshold = b->getAngularSleepingThreshold();
        auto r = std::make_unique<btRigidBody>(ci);
        r->setLinearFactor(b->getLinearFactor());
        r->setAngularFactor(b->getAngularFactor());
        world->addRigidBody(r.get(), group, mask);
        map[o] = r.get();
        objects.push_back(std::move(r));
      } else {
        auto c = std::make_unique<btCollisionObject>();
        c->setCollisionShape(o->getCollisionShape());
        c->setWorldTransform(o->getWorldTransform());
        c->setCollisionFlags(o->getCollisionFlags());
        c->setFriction(o->getFriction());
        world->addCollisionObject(c.get(), group, mask);
        c->setActivationState(o->getActivationState());
        objects.push_back(std::move(c));
      }
    }
    for (int i = 0; i < src.getNumConstraints(); ++i) {
      // The cast is unchecked: every constraint in `src` must be of this type.
      auto* c = static_cast<btGeneric6DofSpring2Constraint*>(src.getConstraint(i));
      // Body A must be one of the copied rigid bodies. Body B may be missing from the map, as when
      // a joint is tied to the world, and Bullet's shared fixed body then takes its place.
      btRigidBody& a = *map[&c->getRigidBodyA()];
      btRigidBody& b =
          map.count(&c->getRigidBodyB()) ? *map[&c->getRigidBodyB()] : btTypedConstraint::getFixedBody();
      auto k = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, c->getFrameOffsetA(),
                                                                c->getFrameOffsetB(), RO_XYZ);
      // Bullet numbers the linear axes 0 to 2 and the angular ones 3 to 5, hence the 3 + ax. Servo
      // targets are not copied here, because SetTargets writes them before each step.
      for (int ax = 0; ax < 3; ++ax) {
        k->setLimit(ax, c->getTranslationalLimitMotor()->m_lowerLimit[ax],
                    c->getTranslationalLimitMotor()->m_upperLimit[ax]);
        const btRotationalLimitMotor2& m = *c->getRotationalLimitMotor(ax);
        k->setLimit(3 + ax, m.m_loLimit, m.m_hiLimit);
        k->enableMotor(3 + ax, m.m_enableMotor);
        k->setServo(3 + ax, m.m_servoMotor);
        k->setTargetVelocity(3 + ax, m.m_targetVelocity);
        k->setMaxMotorForce(3 + ax, m.m_maxMotorForce);
      }
      // True turns off collisions between the two linked bodies, whose capsules meet around the
      // joint.
      world->addConstraint(k.get(), true);
      constraints.push_back(std::move(k));
    }
  }
  ~BareWorld() {
    // Constraints go first, as Bullet expects no constraint to refer to a body any more when the
    // body is destroyed.
    for (auto& c : constraints) world->removeConstraint(c.get());
    for (auto& o : objects) world->removeCollisionObject(o.get());
  }
  // Takes one rotation per constraint, in constraint order, and splits it into the X, Y and Z
  // angles that the three angular servos take. `targets` must be at least as long as
  // `constraints`.
  void SetTargets(const std::vector<Quat>& targets) {
    for (size_t i = 0; i < constraints.size(); ++i) {
      btVector3 e;
      btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(internal::ToBt(targets[i].Normalized())),
                                                       e);
      for (int ax = 0; ax < 3; ++ax) constraints[i]->setServoTarget(3 + ax, e[ax]);
    }
  }
};

void RunRagdolls(int soldiers, int warmSteps, int timedSteps) {
  Time::Reset();
  World w;
  w.MakeCurrent();
  PhysicsWorld& pw = w.GetOrAddSubsystem<PhysicsWorld>();
  GameObject* ground = GameObject::Create("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({24, 1, 60});
  std::vector<ConfigurableJoint*> joints;
  // An odd count would lose a soldier to the integer division.
  int perSide = soldiers / 2;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < perSide; ++i) {
      // Rows of 20, 1.2 apart, starting 2 from the middle line. Soldier 24 of side 0 gets column 4
      // and row 1, so x = -6.6 and z = -3.2.
      int col = i % 20, row = i / 20;
      float z = (side == 0 ? -2.f - 1.2f * float(row) : 2.f + 1.2f * float(row));
      BuildSoldier({-11.4f + 1.2f * float(col), 0, z}, side == 0 ? 0.f : 180.f, joints);
    }
  }
  // Has to come before the copy, since BareWorld takes poses and constraints as they stand at that
  // moment.
  pw.SyncTransforms();
  BareWorld bare(*pw.impl().world);
  std::vector<Quat> targets(joints.size());
  double ours = 0, theirs = 0;
  long long allocs = 0;
  for (int step = 0; step < warmSteps + timedSteps; ++step) {
    float t = float(step) * 0.02f;
    for (size_t i = 0; i < joints.size(); ++i)
      targets[i] = PoseTarget(int(i % kBoneCount), int(i / kBoneCount), t);
    // Times the handing over of targets together with the step, as runBare does. The allocation
    // counter is read outside the timed span.
    auto runOurs = [&] {
      long long a0 = zen::bench::AllocationCount();
      auto t0 = std::chrono::steady_clock::now();
      for (size_t i = 0; i < joints.size(); ++i) joints[i]->SetTargetRotation(targets[i]);
      pw.Step();
      double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (step >= warmSteps) allocs += zen::bench::AllocationCount() - a0;
      return s;
    };
    auto runBare = [&] {
      auto t0 = std::chrono::steady_clock::now();
      bare.SetTargets(targets);
      // With zero substeps allowed Bullet takes exactly one step of the given length, with no time
      // carried over to the next call.
      bare.world->stepSimulation(0.02f, 0, 0.02f);
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    double a, b;
    // The order alternates so that neither world is always the one that runs second, on caches the
    // other has just used. With an even number of timed steps each goes first equally often.
    if (step % 2) {
      a = runOurs();
      b = runBare();
    } else {
      b = runBare();
      a = runOurs();
    }
    if (step >= warmSteps) {
      ours += a;
      theirs += b;
    }
  }
  // Same inputs: the two worlds must still agree (a determinism check that comes for free).
  auto& ga = pw.impl().world->getCollisionObjectArray();
  auto& ra = bare.world->getCollisionObjectArray();
  // Positions are compared exactly, without a tolerance, and rotations are not looked at. A
  // difference only prints a warning; the figures are reported all the same.
  int differ = 0;
  for (int i = 0; i < ga.size() && i < ra.size(); ++i)
    if (!(ga[i]->getWorldTransform().getOrigin() == ra[i]->getWorldTransform().getOrigin())) ++differ;
  if (differ)
    std::fprintf(stderr, "physics.step_%d: %d of %d bodies differ from the bare world\n", soldiers, differ,
                 ga.size());
  std::string name = "physics.step_" + std::to_string(soldiers);
  zen::bench::Report((name + ".ms").c_str(), ours / timedSteps * 1000.0, "ms");
  // Above 1 means that the engine's layer takes longer than bare Bullet for the same scene.
  zen::bench::Report((name + ".ratio").c_str(), ours / theirs, "x");
  zen::bench::Report((name + ".allocs_per_step").c_str(), double(allocs) / timedSteps, "allocs");
}

}  // namespace

// Timed steps drop as the crowd grows, which bounds the run time: 200 soldiers for 80 steps and
// 400 for 40 are both 16,000 soldier steps.
ZEN_FIGURE(physics_step) {
  RunRagdolls(50, 20, 150);
  RunRagdolls(100, 20, 120);
  RunRagdolls(200, 20, 80);
  RunRagdolls(400, 10, 40);
}
