// GL objects of the renderer for the current context: programs, render targets, streaming
// buffers, and the upload of meshes and textures. Lives from Window::Open to Window::Close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/internal/gl_api.h"

namespace zen {
class Mesh;
class Texture;
}  // namespace zen

namespace zen::internal {

/// A linked program with its uniform locations looked up by name once.
struct Program {
  GLuint id = 0;
  GLint Loc(const char* name) const { return glGetUniformLocation(id, name); }
};

/// A colour texture with its framebuffer.
struct ColorTarget {
  GLuint fbo = 0, tex = 0;
  int w = 0, h = 0;
};

class GlDevice {
 public:
  static bool Create(bool headless, int msaaSamples);
  static void Destroy();
  /// The device of the current context, or nullptr when no window is open.
  static GlDevice* Get() { return instance_.get(); }
  /// Increments with every context created; GPU handles of another generation are stale.
  static uint32_t generation() { return generation_; }
  /// Deletes the GPU copies when they belong to the live context.
  static void ReleaseMesh(Mesh& m);
  static void ReleaseTexture(Texture& t);

  /// Uploads the mesh if needed; false for an empty mesh.
  bool PrepareMesh(Mesh& m);
  /// The GL texture of `t` (uploaded if needed), or the 1x1 white texture for null.
  GLuint TextureOf(Texture* t);

  /// (Re)creates the scene, resolve and final targets for a drawable of w x h; false when the
  /// device cannot make them.
  bool EnsureTargets(int w, int h);
  void EnsureShadowMap(int size);

  bool headless = false;
  bool gles = false;
  int msaa = 1;
  int width = 0, height = 0;
  // Scene pass (multisampled when msaa > 1), its resolved copy, and the finished frame.
  GLuint sceneFbo = 0, sceneColorRb = 0, sceneDepthRb = 0;
  ColorTarget resolved, final, bloomA, bloomB;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  bool hasFrame = false;  // the final target holds a finished frame
  bool targetsComplete = false;

  Program lit, shadow, effect, particle, post, bright, blur, ui;
  GLuint whiteTex = 0;
  GLuint instanceVbo = 0;
  GLuint effectVao = 0, effectVbo = 0;
  GLuint particleVao = 0, particleQuadVbo = 0, particleInstVbo = 0;
  GLuint uiVao = 0, uiVbo = 0;
  GLuint emptyVao = 0;

 private:
  bool Init();
  void DestroyTargets();
  static inline std::unique_ptr<GlDevice> instance_;
  static inline uint32_t generation_ = 0;
};

/// Compiles and links vertex + fragment sources (version line added); id 0 with a log line on failure.
Program BuildProgram(const char* name, const char* vs, const char* fs, bool gles);
/// Sets a colour target's size (creates it on first use).
void ResizeColorTarget(ColorTarget& t, int w, int h, bool linear);
void DeleteColorTarget(ColorTarget& t);

}  // namespace zen::internal
