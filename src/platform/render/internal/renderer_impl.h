// What the Renderer keeps between frames: the draw lists it fills and the instanced batches it
// draws them in. Shared by the renderer's files; never included by game code.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/internal/gl_device.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"

namespace zen {

class Camera;
class Light;
class PostProcessVolume;
class Texture;

/// Whether a camera's culling mask shows a layer (layers out of range always show).
inline bool LayerVisible(uint32_t mask, int layer) { return layer < 0 || layer > 31 || (mask >> layer) & 1u; }

struct Renderer::Impl {
  struct Item {
    MeshRenderer* r;
    Material* mat;
    Mesh* mesh;
    int queue;
    float depth;
  };
  // One instanced draw. first and count are in matrices, not floats: matrix i begins at
  // instances[i * 16].
  struct Batch {
    Material* mat;
    Mesh* mesh;
    int first, count;
  };
  struct EffectDraw {
    Texture* tex;
    Color tint;
    int first, count;  // vertices
  };
  struct ParticleDraw {
    Texture* tex;
    Color tint;
    bool additive;
    int first, count;  // instances
  };
  struct UiDraw {
    Texture* tex;
    Vec4 clip;
    int first, count;
  };
  struct LitLocs {
    GLint viewProj, lightViewProj, color, emission, tex, shadowMap, lightDir, lightColor, ambientSky,
        ambientGround, shadowStrength, shadowTexel, flags, cutoff, cameraPos, fogRange, fogColor;
  } litLocs{};
  // Generation of the context litLocs was read from; a mismatch means the locations belong to a
  // program that is gone.
  uint32_t locGeneration = 0;

  std::vector<Item> items, transparentItems;
  std::vector<Batch> batches, transparentBatches;
  std::vector<float> instances;
  std::vector<float> effectVerts;
  std::vector<EffectDraw> effectDraws;
  std::vector<float> particleData;
  std::vector<ParticleDraw> particleDraws;
  std::vector<float> uiVerts;
  std::vector<UiDraw> uiDraws;
  std::vector<Camera*> cams;
  std::vector<PostProcessVolume*> scratchVolumes;

  Mat4 lightViewProj;
  bool shadowReady = false;
  RenderStats stats;

  // Uniform locations are valid only for the program they were queried from, so they are looked up
  // again after each new context and reused in between.
  void CacheLocations(internal::GlDevice& d) {
    if (locGeneration == internal::GlDevice::generation()) return;
    const internal::Program& p = d.lit;
    // The order must match the member order of LitLocs. The members are all GLint, so a swapped
    // pair would compile and quietly feed the wrong uniform.
    litLocs = {p.Loc("uViewProj"),   p.Loc("uLightViewProj"), p.Loc("uColor"),          p.Loc("uEmission"),
               p.Loc("uTex"),        p.Loc("uShadowMap"),     p.Loc("uLightDir"),       p.Loc("uLightColor"),
               p.Loc("uAmbientSky"), p.Loc("uAmbientGround"), p.Loc("uShadowStrength"), p.Loc("uShadowTexel"),
               p.Loc("uFlags"),      p.Loc("uCutoff"),        p.Loc("uCameraPos"),      p.Loc("uFogRange"),
               p.Loc("uFogColor")};
    locGeneration = internal::GlDevice::generation();
  }

  // Appends the model matrices of `list` (already sorted) and groups runs of the same mesh and
  // material (or mesh alone for the shadow pass) into instanced batches.
  void BuildBatches(const std::vector<Item>& list, std::vector<Batch>& out, bool meshOnly) {
    // Only the batch list is reset. The matrices are appended to instances, so several lists can
    // share one buffer, and whoever starts a new set has to clear instances first.
    out.clear();
    for (const Item& it : list) {
      const Mat4& m = it.r->transform().localToWorldMatrix();
      const int index = int(instances.size() / 16);
      instances.insert(instances.end(), m.data(), m.data() + 16);
      // Example: with two matrices already stored, items A, A, B give the batches {first 2, count
      // 2} and {first 4, count 1}. With meshOnly a batch keeps the material of its first item,
      // which then says nothing about the others.
      if (!out.empty() && out.back().mesh == it.mesh && (meshOnly || out.back().mat == it.mat) &&
          out.back().first + out.back().count == index) {
        ++out.back().count;
      } else {
        out.push_back({it.mat, it.mesh, index, 1});
      }
    }
  }

  void UploadInstances(internal::GlDevice& d) {
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
    // Replaces the whole buffer, so it has to run after the last BuildBatches of the set and
    // before the first DrawInstanced that reads it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(float)), instances.data(),
                 GL_STREAM_DRAW);
  }

  // The batch's start is put into the attribute offsets, because this draw call has no
  // base-instance argument. For first = 3, column 2 starts at byte 3 * 64 + 2 * 16 = 224. The
  // pointers are stored in the mesh's VAO, so they are set again on every draw. Enabling
  // attributes 4..7 and setting their divisor is not done here; the VAO must already carry both.
  void DrawInstanced(internal::GlDevice& d, const Batch& b) {
    glBindVertexArray(b.mesh->gpuVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, 64,
                            reinterpret_cast<void*>(size_t(b.first) * 64 + size_t(c) * 16));
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(b.mesh->indices().size()), GL_UNSIGNED_INT, nullptr,
                            b.count);
    ++stats.drawCalls;
  }

  void ShadowPass(internal::GlDevice& d, Renderer& r, Light* light, Camera* cam);
  void CameraPass(internal::GlDevice& d, Renderer& r, Camera& cam, Light* light);
  void DrawEffects(internal::GlDevice& d, Renderer& r, Camera& cam, const Mat4& viewProj);
  void PostPass(internal::GlDevice& d, PostProcessVolume* vol);
  void UiPass(internal::GlDevice& d);
  void SetMaterialState(internal::GlDevice& d, const Material& m, bool shadowsOn);
};

}  // namespace zen
