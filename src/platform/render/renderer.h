// The render subsystem: each frame, after LateUpdate, draws every enabled camera's view (shadow
// map, opaque meshes instanced by mesh and material, transparent back to front, lines, trails,
// particles), grades the picture, draws the UI lists on top and presents it.
//
// Presenting: when `autoPresent` is on (the default), Render() copies the finished frame to the
// window and swaps, so the application only pumps events and calls World::Frame. The finished
// frame stays readable (ScreenCapture) until the next frame starts.
#pragma once

#include <memory>
#include <vector>

#include "platform/scene/world.h"

namespace zen {

class Camera;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class PostProcessVolume;
class TrailRenderer;

/// What the last frame cost.
struct RenderStats {
  int drawCalls = 0;        // every draw call issued, all passes
  int shadowDrawCalls = 0;  // of which in the shadow pass
  int uiDrawCalls = 0;      // of which for the UI
  int instances = 0;        // mesh instances drawn (camera passes)
  int triangles = 0;        // triangles drawn (camera passes)
  int cameras = 0;
};

class Renderer : public Subsystem {
 public:
  Renderer();
  ~Renderer() override;

  int order() const override { return 1000; }
  void Render() override;
  void SceneUnloading() override {}

  /// Statistics of the last frame drawn in this process.
  static const RenderStats& stats();

  /// Copies the frame to the window and swaps at the end of Render().
  bool autoPresent = true;
  /// Off: only frames asked for with RequestFrame are drawn (headless runs, where a software
  /// rasteriser would otherwise spend most of the run drawing pictures nobody sees).
  bool drawEveryFrame = true;
  /// Draws the next frame even when drawEveryFrame is off.
  void RequestFrame() { frameRequested_ = true; }
  /// Whether the next Render() draws: every frame, or this one was asked for.
  bool willDrawFrame() const { return drawEveryFrame || frameRequested_; }
  /// True once the device could not make the targets of the drawable: nothing can be drawn.
  bool targetsFailed() const { return targetsFailed_; }

  /// Registries kept by the components themselves (OnEnable / OnDisable). Not for game code.
  template <class T>
  struct Registry {
    std::vector<T*> items;
    void Add(T* p) {
      if constexpr (requires { p->registrySlot; }) {
        int s = p->registrySlot;
        if (s >= 0 && size_t(s) < items.size() && items[size_t(s)] == p) return;
        p->registrySlot = int(items.size());
        items.push_back(p);
      } else {
        for (T* q : items)
          if (q == p) return;
        items.push_back(p);
      }
    }
    void Remove(T* p) {
      size_t i = 0;
      if constexpr (requires { p->registrySlot; }) {
        int s = p->registrySlot;
        if (s < 0 || size_t(s) >= items.size() || items[size_t(s)] != p) return;
        i = size_t(s);
        p->registrySlot = -1;
      } else {
        while (i < items.size() && items[i] != p) ++i;
        if (i == items.size()) return;
      }
      items[i] = items.back();
      items.pop_back();
      if constexpr (requires { p->registrySlot; })
        if (i < items.size()) items[i]->registrySlot = int(i);
    }
  };
  Registry<MeshRenderer> meshRenderers;
  Registry<Camera> cameras;
  Registry<Light> lights;
  Registry<LineRenderer> lines;
  Registry<TrailRenderer> trails;
  Registry<ParticleSystem> particleSystems;
  Registry<PostProcessVolume> volumes;

  /// The renderer of the current world (created on first use), or nullptr without a world.
  static Renderer* ForCurrentWorld();

 private:
  bool frameRequested_ = false;
  bool targetsFailed_ = false;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zen
