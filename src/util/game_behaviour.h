// Scene helpers shared by the game's components: the yaw that turns a unit towards a target,
// name and tag searches through a hierarchy, and unique random draws.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/math.h"

namespace zen {
class Canvas;
class Material;
}  // namespace zen

/// Stateless scene helpers.
class GameBehaviour {
 public:
  /// Rotation about the world up axis that faces from `current` towards `target` in the ground
  /// plane; height differences are ignored and equal x and z give the identity (facing +z).
  static zen::Quat LookAt(const zen::Vec3& current, const zen::Vec3& target);

  /// Walks the children of `root` depth first. A child named `name` is handed to `callback` and ends
  /// the walk of its level (its later siblings and its own children are skipped); any other child
  /// with children is descended into before the walk goes on with the next sibling.
  static void GetTransform(zen::Transform& root, std::string_view name,
                           const std::function<void(zen::Transform&)>& callback);

  /// The first transform below `root` in depth-first order (a child before its own children) named
  /// `name`, or nullptr.
  static zen::Transform* GetChildTransform(const zen::Transform& root, std::string_view name);

  /// The direct children of `parent` whose tag is exactly `tag`, in child order.
  static std::vector<zen::GameObject*> FindGameObjectsWithTagInChild(const zen::GameObject& parent,
                                                                     std::string_view tag);

  /// Draws integers in [0, maxNum) until one is not in `list`, appends it and returns it.
  /// The caller keeps fewer than `maxNum` distinct values in `list`; with none left, -1 and a log line.
  static int UniqueRandomNumber(int maxNum, std::vector<int>& list);

  // UI and material helpers (game_behaviour_ui.cpp).
  /// True when a UI element of `canvas` (through the graphic ray caster on its object) lies under
  /// `screenPosition` (pixels, origin bottom-left). A canvas without a ray caster answers false.
  static bool IsPointerOverUIObject(const zen::Canvas* canvas, zen::Vec2 screenPosition);
  /// Switches a lit material to fading transparency: "_Mode" 2, source-alpha blending, no depth
  /// writes, the alpha-blend keyword and the transparent queue.
  static void SetAlphaRendererMode(zen::Material* material);
};
