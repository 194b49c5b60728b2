/*
 * Offers stateless helpers: a flat heading between two points, name and tag searches over child
 * transforms, and a random draw that avoids the values in a caller's list. The searches visit
 * children in order, so among duplicate names the order decides which is found. The list is the
 * only memory of earlier draws.
 */
#include "util/game_behaviour.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/log.h"
#include "platform/scene/random.h"

zen::Quat GameBehaviour::LookAt(const zen::Vec3& current, const zen::Vec3& target) {
  // Taking x before z measures the angle from +z towards +x: a target straight along +x gives 90
  // degrees.
  float yaw = std::atan2(target.x - current.x, target.z - current.z) * 57.29578f;
  return zen::Quat::AngleAxis(yaw, zen::Vec3::Up());
}

namespace {
// Answers true when a match ended the walk of this level.
bool WalkLevel(zen::Transform& root, std::string_view name, const std::function<void(zen::Transform&)>& cb) {
  for (zen::Transform* child : root.children()) {
    if (child->gameObject().name() == name) {
      cb(*child);
      return true;
    }
    // The result is ignored on purpose of the level rule: a match deeper down ends only that
    // level, so the callback can run once in each of several branches.
    if (child->childCount() > 0) WalkLevel(*child, name, cb);
  }
  return false;
}
}  // namespace

void GameBehaviour::GetTransform(zen::Transform& root, std::string_view name,
                                 const std::function<void(zen::Transform&)>& callback) {
  WalkLevel(root, name, callback);
}

zen::Transform* GameBehaviour::GetChildTransform(const zen::Transform& root, std::string_view name) {
  for (zen::Transform* child : root.children()) {
    if (child->gameObject().name() == name) return child;
    if (zen::Transform* found = GetChildTransform(*child, name)) return found;
  }
  return nullptr;
}

std::vector<zen::GameObject*> GameBehaviour::FindGameObjectsWithTagInChild(const zen::GameObject& parent,
                                                                           std::string_view tag) {
  std::vector<zen::GameObject*> out;
  for (zen::Transform* child : parent.transform().children())
    if (child->gameObject().CompareTag(tag)) out.push_back(&child->gameObject());
  return out;
}

int GameBehaviour::UniqueRandomNumber(int maxNum, std::vector<int>& list) {
  // Guard the endless draw the unchecked form would fall into.
  int distinctInRange = 0;
  // Counts values in range rather than list entries, so duplicates and strays don't matter: maxNum
  // 3 with {0, 0, 7} counts 1, leaving 1 and 2 to draw.
  for (int v = 0; v < maxNum; ++v)
    if (std::find(list.begin(), list.end(), v) != list.end()) ++distinctInRange;
  if (maxNum <= 0 || distinctInRange >= maxNum) {
    zen::Log::Errorf("UniqueRandomNumber: no unused number left below %d", maxNum);
    return -1;
  }
  for (;;) {
    int n = zen::Random::Range(0, maxNum);
    if (std::find(list.begin(), list.end(), n) == list.end()) {
      list.push_back(n);
      return n;
    }
  }
}
