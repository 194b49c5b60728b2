// Templates by resource path ("Prefabs/Levels/3"), built once from a recipe and cached, and read
// access to the data files under assets/.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zen {

class GameObject;

class Resources {
 public:
  /// Builds a template's hierarchy under `root` (already named after the path's last part).
  using Builder = std::function<void(GameObject& root)>;
  /// Builds the template for `path` under `root`; answers false when the path names nothing.
  using PrefixBuilder = std::function<bool(std::string_view path, GameObject& root)>;

  /// Registers the recipe of one template path.
  static void Register(std::string path, Builder build);
  /// Registers a family of paths sharing a prefix ("Prefabs/Levels/"), e.g. backed by data files.
  static void RegisterPrefix(std::string prefix, PrefixBuilder build);
  /// The template at `path`, built on first use and cached for the run. A path that names
  /// nothing answers nullptr with one log line. Instantiate the result; never change it.
  static GameObject* Load(std::string_view path);
  static bool IsRegistered(std::string_view path);
  /// Forgets built templates (tests); registrations stay.
  static void ClearCache();
  /// Forgets everything (tests).
  static void ClearAll();

  /// Root folder of the data files. Default: $ZEN_ASSETS; else, beside the executable, the
  /// installed layout (bin/../share/zentrilo/assets) or a build tree's assets/; else ./assets.
  static void SetAssetsRoot(std::string dir);
  static std::string AssetsRoot();
  /// Contents of a file under the assets root. Paths that are absolute or climb out with ".."
  /// are refused (nullopt with a log line), so data can never reach outside assets/.
  static std::optional<std::string> LoadText(std::string_view relativePath);
  /// Whether a relative path is safe to resolve under the assets root.
  static bool IsSafeRelativePath(std::string_view path);
};

}  // namespace zen
