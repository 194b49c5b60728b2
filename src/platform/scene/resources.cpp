/*
 * Builds template objects from registered recipes and finds and reads the data files. Both halves
 * share one Registry. Load tries the cache, then the exact recipes, then the prefixes, and caches
 * what it built. LoadText checks the relative path first, then joins it to AssetsRoot, which is
 * searched for once and remembered.
 */
#include "platform/scene/resources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/scene/data_reader.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace zen {
namespace {
struct Registry {
  std::map<std::string, Resources::Builder, std::less<>> builders;
  std::vector<std::pair<std::string, Resources::PrefixBuilder>> prefixes;
  std::map<std::string, Ref<GameObject>, std::less<>> cache;
  std::string assetsRoot;
};
Registry& Reg() {
  static Registry r;
  return r;
}

std::string LastPart(std::string_view path) {
  size_t s = path.rfind('/');
  return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}
}  // namespace

void Resources::Register(std::string path, Builder build) {
  Reg().builders[std::move(path)] = std::move(build);
}

void Resources::RegisterPrefix(std::string prefix, PrefixBuilder build) {
  Reg().prefixes.emplace_back(std::move(prefix), std::move(build));
}

bool Resources::IsRegistered(std::string_view path) {
  auto& r = Reg();
  if (r.builders.count(path)) return true;
  // A matching prefix is enough here, though its builder may still refuse the path, so Load can
  // answer nullptr for a path reported as registered.
  for (auto& [p, b] : r.prefixes)
    if (path.substr(0, p.size()) == p) return true;
  return false;
}

GameObject* Resources::Load(std::string_view path) {
  auto& r = Reg();
  if (auto it = r.cache.find(path); it != r.cache.end()) {
    if (GameObject* g = it->second.get(); g && &g->world() == World::Current()) return g;
    // The entry is stale: its object is gone or belongs to another world. It has to be erased
    // because the emplace below would not replace an existing key.
    r.cache.erase(it);
  }
  World& w = World::Get();
  // Wrapped in a lambda so that a path nobody registered creates no object. "Prefabs/Levels/3"
  // gives an object named "3".
  auto make = [&]() { return w.CreateObject(LastPart(path), &w.templateRoot().transform()); };
  GameObject* root = nullptr;
  if (auto it = r.builders.find(path); it != r.builders.end()) {
    root = make();
    it->second(*root);
  } else {
    // The first matching prefix in registration order decides, even when its builder refuses the
    // path. "Prefabs/Levels/" must therefore be registered before "Prefabs/" to be reached.
    for (auto& [p, b] : r.prefixes) {
      if (path.substr(0, p.size()) != p) continue;
      root = make();
      if (!b(path, *root)) {
        w.DestroyImmediate(root);
        root = nullptr;
      }
      break;
    }
  }
  if (!root) {
    Log::Warningf("Resources.Load: nothing at \"%.*s\"", int(path.size()), path.data());
    return nullptr;
  }
  // Stored only after the recipe has run, so a recipe must not load its own path: it would find no
  // entry and build again without end.
  r.cache.emplace(std::string(path), Ref<GameObject>(root));
  return root;
}

// Templates are destroyed only if they belong to the current world; those of another world are
// just forgotten.
void Resources::ClearCache() {
  for (auto& [p, ref] : Reg().cache)
    if (GameObject* g = ref.get(); g && World::Current() && &g->world() == World::Current())
      World::Get().DestroyImmediate(g);
  Reg().cache.clear();
}

// The assets root is kept.
void Resources::ClearAll() {
  ClearCache();
  Reg().builders.clear();
  Reg().prefixes.clear();
}

void Resources::SetAssetsRoot(std::string dir) { Reg().assetsRoot = std::move(dir); }

namespace {
#ifndef ZEN_INSTALLED_ASSETS
#define ZEN_INSTALLED_ASSETS "../share/zentrilo/assets"
#endif

// The appended "/." makes the lookup fail for a plain file, since only a directory can be searched
// for it.
bool IsDir(const std::string& path) { return access((path + "/.").c_str(), F_OK) == 0; }

/// The folder of the running executable, or empty when the system does not tell.
std::string ExecutableDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length must come from its result.
  std::string exe(buf, size_t(n));
  return exe.substr(0, exe.rfind('/'));
}
}  // namespace

std::string Resources::AssetsRoot() {
  auto& r = Reg();
  // An empty root means not chosen yet, so SetAssetsRoot("") starts the search again. Each branch
  // below stores its answer, and later changes to the environment have no effect.
  if (!r.assetsRoot.empty()) return r.assetsRoot;
  if (const char* env = std::getenv("ZEN_ASSETS"); env && *env) return r.assetsRoot = env;
  std::string dir = ExecutableDir();
  if (!dir.empty()) {
    // Installed: <prefix>/bin/zentrilo reads <prefix>/share/zentrilo/assets.
    if (std::string installed = dir + "/" + ZEN_INSTALLED_ASSETS; IsDir(installed + "/data"))
      return r.assetsRoot = installed;
    // A build tree: build/app/zentrilo finds build/assets (a link the build makes) or the
    // source tree's assets/ above it.
    for (int up = 0; up < 3 && !dir.empty(); ++up) {
      // From /src/build/app this tries /src/build/app/assets, /src/build/assets and /src/assets.
      // The data folder must exist too, so an unrelated assets folder is passed over.
      std::string cand = dir + "/assets";
      if (IsDir(cand + "/data")) return r.assetsRoot = cand;
      dir = dir.substr(0, dir.rfind('/'));
    }
  }
  return r.assetsRoot = "assets";
}

bool Resources::IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    std::string_view seg =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Whole segments are compared: "a/../b" is refused while "a..b" passes.
    if (seg == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> Resources::LoadText(std::string_view rel) {
  if (!IsSafeRelativePath(rel)) {
    Log::Warningf("Resources: refused the path \"%.*s\"", int(rel.size()), rel.data());
    return std::nullopt;
  }
  std::string full = AssetsRoot() + "/" + std::string(rel);
  struct stat st {};
  if (::stat(full.c_str(), &st) != 0) return std::nullopt;  // absent: the caller says what is missing
  std::string error;
  auto text = ReadTextFile(full, error);
  // The file was there a moment ago, so a failure here is a read error and is logged.
  if (!text) Log::Errorf("Resources: %s", error.c_str());
  return text;
}

}  // namespace zen
