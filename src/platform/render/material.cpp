/*
 * Keeps a material's state in two places: properties the code knows by name live in typed fields,
 * everything else in maps keyed by name. The string setters update the fields, and the getters
 * read the fields first, so both ways of access agree. SetRenderMode changes a whole group of
 * settings at once, while SetFloat changes one at a time.
 */
#include "platform/render/material.h"

#include <atomic>
#include <cmath>

namespace zen {
namespace {
// Atomic, so materials made on different threads still get different serials.
uint32_t NextSerial() {
  static std::atomic<uint32_t> next{1};
  return next++;
}
BlendFactor ToFactor(int v) { return (v >= 0 && v <= 10) ? BlendFactor(v) : BlendFactor::One; }
}  // namespace

std::shared_ptr<Material> Material::Create(const Color& color, std::string name) {
  std::shared_ptr<Material> m(new Material());
  m->name_ = std::move(name);
  m->color_ = color;
  m->serial_ = NextSerial();
  return m;
}

std::shared_ptr<Material> Material::Clone() const {
  std::shared_ptr<Material> m(new Material(*this));
  // The copy brought the source's serial along; without a new one the two materials could not be
  // told apart by it.
  m->serial_ = NextSerial();
  // The check keeps the suffix from piling up when a clone is cloned.
  if (m->name_.find(" (Instance)") == std::string::npos) m->name_ += " (Instance)";
  return m;
}

// Overwrites blend, depth write, queue and both keywords, so custom values for these must be set
// after this call.
void Material::SetRenderMode(RenderMode mode) {
  mode_ = mode;
  floats_["_Mode"] = float(int(mode));
  switch (mode) {
    case RenderMode::Opaque:
      src_ = BlendFactor::One, dst_ = BlendFactor::Zero, zWrite_ = true, queue_ = kQueueGeometry;
      keywords_.erase("_ALPHATEST_ON"), keywords_.erase("_ALPHABLEND_ON");
      break;
    case RenderMode::Cutout:
      src_ = BlendFactor::One, dst_ = BlendFactor::Zero, zWrite_ = true, queue_ = kQueueAlphaTest;
      keywords_.insert("_ALPHATEST_ON"), keywords_.erase("_ALPHABLEND_ON");
      break;
    case RenderMode::Fade:
    case RenderMode::Transparent:
      src_ = BlendFactor::SrcAlpha, dst_ = BlendFactor::OneMinusSrcAlpha, zWrite_ = false,
      queue_ = kQueueTransparent;
      keywords_.erase("_ALPHATEST_ON"), keywords_.insert("_ALPHABLEND_ON");
      break;
  }
}

bool Material::isTransparent() const {
  // Judged by queue and blending, not by mode: an Opaque material whose "_DstBlend" is set to One
  // counts as transparent.
  return queue_ >= kQueueTransparentStart || src_ != BlendFactor::One || dst_ != BlendFactor::Zero;
}

void Material::SetFloat(std::string_view name, float v) {
  // The raw number is stored even for known names, but GetFloat answers those from the fields. An
  // out-of-range "_Mode" such as 7 therefore reads back as Opaque.
  floats_[std::string(name)] = v;
  if (name == "_Mode") {
    // Only the mode changes here; blend, depth and queue are set through their own properties,
    // as a switch done property by property expects.
    int m = int(std::lround(v));
    mode_ = (m >= 0 && m <= 3) ? RenderMode(m) : RenderMode::Opaque;
  } else if (name == "_SrcBlend") {
    src_ = ToFactor(int(std::lround(v)));
  } else if (name == "_DstBlend") {
    dst_ = ToFactor(int(std::lround(v)));
  } else if (name == "_ZWrite") {
    zWrite_ = v != 0;
  } else if (name == "_Cutoff") {
    cutoff_ = v;
  }
}

float Material::GetFloat(std::string_view name) const {
  if (name == "_Mode") return float(int(mode_));
  if (name == "_SrcBlend") return float(int(src_));
  if (name == "_DstBlend") return float(int(dst_));
  if (name == "_ZWrite") return zWrite_ ? 1.f : 0.f;
  if (name == "_Cutoff") return cutoff_;
  auto it = floats_.find(std::string(name));
  return it == floats_.end() ? 0.f : it->second;
}

// Passes through float, which is exact for whole numbers up to 16777216.
void Material::SetInt(std::string_view name, int v) { SetFloat(name, float(v)); }
int Material::GetInt(std::string_view name) const { return int(std::lround(GetFloat(name))); }

void Material::SetColor(std::string_view name, const Color& c) {
  if (name == "_Color")
    color_ = c;
  else if (name == "_EmissionColor")
    emission_ = c;
  else
    colors_[std::string(name)] = c;
}

Color Material::GetColor(std::string_view name) const {
  if (name == "_Color") return color_;
  if (name == "_EmissionColor") return emission_;
  auto it = colors_.find(std::string(name));
  return it == colors_.end() ? Color::Black() : it->second;
}

bool Material::HasProperty(std::string_view name) const {
  static constexpr std::string_view kBuiltIn[] = {"_Color",    "_EmissionColor", "_Mode",  "_SrcBlend",
                                                  "_DstBlend", "_ZWrite",        "_Cutoff"};
  for (auto b : kBuiltIn)
    if (b == name) return true;
  // Other names exist only once set, which tells a missing property from one that holds 0 or
  // black.
  std::string n(name);
  return floats_.count(n) || colors_.count(n);
}

void Material::EnableKeyword(std::string_view keyword) { keywords_.insert(std::string(keyword)); }
void Material::DisableKeyword(std::string_view keyword) { keywords_.erase(std::string(keyword)); }
bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return keywords_.count(std::string(keyword)) > 0;
}

}  // namespace zen
