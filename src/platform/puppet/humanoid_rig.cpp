/*
 * Builds a humanoid skeleton of scene objects from a table of 13 body parts and describes one
 * muscle for each bone. The table holds offsets, shapes, mass shares and joint limits for a 1.8 m
 * body; a single pass scales the lengths to the wanted height and shares out the wanted mass. Rows
 * follow the order of the Bone enum, so a row, its bone and its muscle have the same index.
 */
#include "platform/puppet/humanoid_rig.h"

#include "platform/scene/game_object.h"

namespace zen {

namespace {

ColliderShape Box(Vec3 size, Vec3 center) {
  ColliderShape s;
  s.kind = ColliderShape::Box;
  s.size = size;
  s.center = center;
  return s;
}

ColliderShape Capsule(float radius, float length) {
  ColliderShape s;
  s.kind = ColliderShape::Capsule;
  s.radius = radius;
  s.height = length;
  s.direction = 1;
  // The bone's origin is the limb's upper end, so the shape hangs below it: a 0.45 thigh is
  // centred at -0.225, halfway to the calf bone at -0.45.
  s.center = {0, -length * 0.5f, 0};
  return s;
}

ColliderShape Sphere(float radius, Vec3 center) {
  ColliderShape s;
  s.kind = ColliderShape::Sphere;
  s.radius = radius;
  s.center = center;
  return s;
}

}  // namespace

HumanoidRig HumanoidRig::Create(Transform* parent, float height, float mass) {
  // At a height of 0.9 this is 0.5, which puts the hips at 0.475 instead of 0.95.
  const float k = height / 1.8f;
  HumanoidRig rig;
  GameObject* root = GameObject::Create("Character", parent);
  rig.root = &root->transform();

  struct BoneShape {
    const char* name;
    // Row index of the parent, -1 for the hips. A parent's row must come before its children's,
    // because the loop below reads the parent's bone while creating the child.
    int parent;
    Vec3 local;  // offset from the parent bone (from the root for the hips), for a 1.8 m body
    MuscleGroup group;
    ColliderShape shape;
    // A relative share, not kilograms; only its ratio to the column's sum matters.
    float mass;
    Vec3 axis, secondary;
    // Angles, so they are copied without scaling. Calf and forearm have mirrored twist ranges, -5
    // to 140 and -140 to 5, which makes knees and elbows bend opposite ways.
    float lowTwist, highTwist, swing1, swing2;
  };
  const Vec3 Y{0, 1, 0}, X{1, 0, 0};
  // Limbs twist about their length (y); knees, elbows and ankles are hinges about x.
  const BoneShape shapes[Count] = {
      {"Hips",
       -1,
       {0, 0.95f, 0},
       MuscleGroup::Hips,
       Box({0.32f, 0.2f, 0.2f}, {0, 0.02f, 0}),
       0.15f,
       Y,
       X,
       0,
       0,
       0,
       0},
      {"LeftThigh",
       Hips,
       {-0.1f, -0.05f, 0},
       MuscleGroup::Leg,
       Capsule(0.07f, 0.45f),
       0.1f,
       Y,
       X,
       -20,
       20,
       80,
       30},
      {"LeftCalf",
       LeftThigh,
       {0, -0.45f, 0},
       MuscleGroup::Leg,
       Capsule(0.055f, 0.42f),
       0.05f,
       X,
       Y,
       -5,
       140,
       5,
       5},
      {"LeftFoot",
       LeftCalf,
       {0, -0.42f, 0},
       MuscleGroup::Foot,
       Box({0.1f, 0.06f, 0.24f}, {0, 0, 0.06f}),
       0.015f,
       X,
       Y,
       -30,
       30,
       10,
       10},
      {"RightThigh",
       Hips,
       {0.1f, -0.05f, 0},
       MuscleGroup::Leg,
       Capsule(0.07f, 0.45f),
       0.1f,
       Y,
       X,
       -20,
       20,
       80,
       30},
      {"RightCalf",
       RightThigh,
       {0, -0.45f, 0},
       MuscleGroup::Leg,
       Capsule(0.055f, 0.42f),
       0.05f,
       X,
       Y,
       -5,
       140,
       5,
       5},
      {"RightFoot",
       RightCalf,
       {0, -0.42f, 0},
       MuscleGroup::Foot,
       Box({0.1f, 0.06f, 0.24f}, {0, 0, 0.06f}),
       0.015f,
       X,
       Y,
       -30,
       30,
       10,
       10},
      {"Spine",
       Hips,
       {0, 0.1f, 0},
       MuscleGroup::Spine,
       Box({0.36f, 0.4f, 0.2f}, {0, 0.2f, 0}),
       0.25f,
       Y,
       X,
       -20,
       20,
       30,
       20},
      {"Head",
       Spine,
       {0, 0.45f, 0},
       MuscleGroup::Head,
       Sphere(0.12f, {0, 0.12f, 0}),
       0.07f,
       Y,
       X,
       -40,
       40,
       30,
       20},
      {"LeftUpperArm",
       Spine,
       {-0.23f, 0.38f, 0},
       MuscleGroup::Arm,
       Capsule(0.045f, 0.32f),
       0.03f,
       Y,
       X,
       -40,
       40,
       80,
       80},
      {"LeftForearm",
       LeftUpperArm,
       {0, -0.3f, 0},
       MuscleGroup::Hand,
       Capsule(0.04f, 0.3f),
       0.02f,
       X,
       Y,
       -140,
       5,
       5,
       5},
      {"RightUpperArm",
       Spine,
       {0.23f, 0.38f, 0},
       MuscleGroup::Arm,
       Capsule(0.045f, 0.32f),
       0.03f,
       Y,
       X,
       -40,
       40,
       80,
       80},
      {"RightForearm",
       RightUpperArm,
       {0, -0.3f, 0},
       MuscleGroup::Hand,
       Capsule(0.04f, 0.3f),
       0.02f,
       X,
       Y,
       -140,
       5,
       5,
       5},
  };
  float massSum = 0;
  for (const BoneShape& s : shapes) massSum += s.mass;
  for (int i = 0; i < Count; ++i) {
    const BoneShape& s = shapes[i];
    Transform* p = s.parent < 0 ? rig.root : rig.bones[s.parent];
    GameObject* bone = GameObject::Create(s.name, p);
    // Offsets add up down the chain: 0.95 - 0.05 - 0.45 - 0.42 leaves the foot bone at 0.03, half
    // the foot box's 0.06 thickness, so the soles rest at the root's origin.
    bone->transform().SetLocalPosition(s.local * k);
    rig.bones[i] = &bone->transform();

    MuscleDef d;
    d.bone = rig.bones[i];
    d.parent = s.parent;
    d.group = s.group;
    d.shape = s.shape;
    d.shape.center = d.shape.center * k;
    d.shape.size = d.shape.size * k;
    d.shape.radius *= k;
    d.shape.height *= k;
    // The shares add up to 0.9, so dividing by their sum is what makes the masses total `mass`: of
    // 70, the hips get 70 * 0.15 / 0.9, about 11.7.
    d.mass = mass * s.mass / massSum;
    d.axis = s.axis;
    d.secondaryAxis = s.secondary;
    d.lowTwist = s.lowTwist;
    d.highTwist = s.highTwist;
    d.swing1 = s.swing1;
    d.swing2 = s.swing2;
    // Appending in table order keeps the parent index valid for the muscle list as well.
    rig.muscles.push_back(d);
  }
  return rig;
}

}  // namespace zen
