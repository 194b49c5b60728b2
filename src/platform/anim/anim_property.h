// Named float properties that animation clips can drive (an object's active flag, a canvas group's
// alpha, a rect's anchored x). Modules register their setters here so clips need not know them.
#pragma once

#include <functional>
#include <string_view>

namespace zen {

class GameObject;

class AnimProperty {
 public:
  /// Writes the animated value to the target object.
  using Setter = std::function<void(GameObject&, float)>;
  /// Reads the current value; used as the rest value when a clip does not animate the property.
  using Getter = std::function<float(const GameObject&)>;

  /// Registers (or replaces) a property and answers its id. "GameObject.active" is built in
  /// (values above 0.5 activate the object).
  static int Register(std::string_view name, Setter setter, Getter getter = nullptr);
  /// Id of a registered property, or -1.
  static int Find(std::string_view name);
  /// Writes `value` through the setter of property `id`; unknown ids do nothing.
  static void Set(int id, GameObject& target, float value);
  /// Current value of property `id` on `target`, or `fallback` when it has no getter.
  static float Get(int id, const GameObject& target, float fallback = 0);
};

}  // namespace zen
