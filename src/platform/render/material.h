// Surface look of a mesh: colour, optional texture, vertex colours, lighting, and how it blends
// (opaque, cut out, fading or transparent). Materials are shared by pointer; renderers clone on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/render/texture.h"
#include "platform/scene/math.h"

namespace zen {

/// How a material's alpha is used.
enum class RenderMode : uint8_t {
  Opaque = 0,       // alpha ignored, depth written
  Cutout = 1,       // pixels under alphaCutoff discarded
  Fade = 2,         // the whole surface fades with alpha (lighting included)
  Transparent = 3,  // glass-like: alpha blends, lighting kept
};

/// Blend factors under the numbers materials store in "_SrcBlend" / "_DstBlend".
enum class BlendFactor : uint8_t {
  Zero = 0,
  One = 1,
  DstColor = 2,
  SrcColor = 3,
  OneMinusDstColor = 4,
  SrcAlpha = 5,
  OneMinusSrcColor = 6,
  DstAlpha = 7,
  OneMinusDstAlpha = 8,
  SrcAlphaSaturate = 9,
  OneMinusSrcAlpha = 10,
};

/// Render queues: below kQueueTransparentStart draws front-to-back state-sorted; from it on, back to front.
inline constexpr int kQueueGeometry = 2000;
inline constexpr int kQueueAlphaTest = 2450;
inline constexpr int kQueueTransparentStart = 2501;
inline constexpr int kQueueTransparent = 3000;
inline constexpr int kQueueOverlay = 4000;

class Material {
 public:
  /// A new lit material of colour `color`.
  static std::shared_ptr<Material> Create(const Color& color = Color::White(), std::string name = "Material");
  /// A copy with the same settings (used for per-renderer instances).
  std::shared_ptr<Material> Clone() const;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  Color color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  const std::shared_ptr<Texture>& mainTexture() const { return mainTexture_; }
  void SetMainTexture(std::shared_ptr<Texture> t) { mainTexture_ = std::move(t); }
  /// Multiply by the mesh's vertex colours (on by default: builder meshes carry their colours).
  bool vertexColors() const { return vertexColors_; }
  void SetVertexColors(bool on) { vertexColors_ = on; }
  /// Unlit materials show their colour as is (effects, sky, markers).
  bool unlit() const { return unlit_; }
  void SetUnlit(bool on) { unlit_ = on; }
  bool receiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool on) { receiveShadows_ = on; }
  /// Added after lighting.
  Color emission() const { return emission_; }
  void SetEmission(const Color& c) { emission_ = c; }

  RenderMode renderMode() const { return mode_; }
  /// Switches the mode with its usual blend, depth-write and queue settings.
  void SetRenderMode(RenderMode mode);
  float alphaCutoff() const { return cutoff_; }
  void SetAlphaCutoff(float c) { cutoff_ = c; }
  int renderQueue() const { return queue_; }
  void SetRenderQueue(int q) { queue_ = q; }
  BlendFactor srcBlend() const { return src_; }
  BlendFactor dstBlend() const { return dst_; }
  bool zWrite() const { return zWrite_; }
  /// Blends with what is behind (queue in the transparent range or a blending factor set).
  bool isTransparent() const;
  /// Faces seen from behind are drawn too (leaves, flags, strokes).
  bool doubleSided() const { return doubleSided_; }
  void SetDoubleSided(bool on) { doubleSided_ = on; }

  // Named properties, in the manner of shader properties. The known names act on the material:
  // "_Color" (colour), "_Mode" (render mode 0..3), "_SrcBlend"/"_DstBlend" (BlendFactor numbers),
  // "_ZWrite" (0/1), "_Cutoff", "_EmissionColor". Other names are stored and read back.
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  void SetInt(std::string_view name, int v);
  int GetInt(std::string_view name) const;
  void SetColor(std::string_view name, const Color& c);
  Color GetColor(std::string_view name) const;
  bool HasProperty(std::string_view name) const;
  /// Shader keywords; "_ALPHATEST_ON" and "_ALPHABLEND_ON" are kept for game code to read back,
  /// the blending itself follows the mode and factors.
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;

  /// Process-unique serial, used to sort and batch draws.
  uint32_t serial() const { return serial_; }

 private:
  Material() = default;
  std::string name_;
  Color color_ = Color::White();
  Color emission_ = Color::Black();
  std::shared_ptr<Texture> mainTexture_;
  RenderMode mode_ = RenderMode::Opaque;
  BlendFactor src_ = BlendFactor::One, dst_ = BlendFactor::Zero;
  float cutoff_ = 0.5f;
  int queue_ = kQueueGeometry;
  bool zWrite_ = true;
  bool vertexColors_ = true;
  bool unlit_ = false;
  bool receiveShadows_ = true;
  bool doubleSided_ = false;
  std::unordered_map<std::string, float> floats_;
  std::unordered_map<std::string, Color> colors_;
  std::unordered_set<std::string> keywords_;
  uint32_t serial_ = 0;
};

}  // namespace zen
