#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/internal/gl_device.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/render_settings.h"
#include "platform/render/trail_renderer.h"
#include "platform/render/ui_draw_list.h"
#include "platform/render/window.h"
#include "platform/scene/time.h"

namespace zen {
namespace {

RenderStats g_stats;
constexpr int kShadowMapSize = 2048;

GLenum ToGl(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero:
      return GL_ZERO;
    case BlendFactor::One:
      return GL_ONE;
    case BlendFactor::DstColor:
      return GL_DST_COLOR;
    case BlendFactor::SrcColor:
      return GL_SRC_COLOR;
    case BlendFactor::OneMinusDstColor:
      return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha:
      return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstAlpha:
      return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturate:
      return GL_SRC_ALPHA_SATURATE;
    case BlendFactor::OneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_ONE;
}

bool LayerVisible(uint32_t mask, int layer) { return layer < 0 || layer > 31 || (mask >> layer) & 1u; }

}  // namespace

struct Renderer::Impl {
  struct Item {
    MeshRenderer* r;
    Material* mat;
    Mesh* mesh;
    int queue;
    float depth;
  };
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

  void CacheLocations(internal::GlDevice& d) {
    if (locGeneration == internal::GlDevice::generation()) return;
    const internal::Program& p = d.lit;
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
    out.clear();
    for (const Item& it : list) {
      const Mat4& m = it.r->transform().localToWorldMatrix();
      const int index = int(instances.size() / 16);
      instances.insert(instances.end(), m.data(), m.data() + 16);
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
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(float)), instances.data(),
                 GL_STREAM_DRAW);
  }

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

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

const RenderStats& Renderer::stats() { return g_stats; }

Renderer* Renderer::ForCurrentWorld() {
  World* w = World::Current();
  return w ? &w->GetOrAddSubsystem<Renderer>() : nullptr;
}

void Renderer::Impl::ShadowPass(internal::GlDevice& d, Renderer& r, Light* light, Camera* cam) {
  shadowReady = false;
  if (!light || !light->shadows || !cam) return;
  items.clear();
  for (MeshRenderer* mr : r.meshRenderers.items) {
    Mesh* mesh = mr->mesh().get();
    Material* mat = mr->sharedMaterial().get();
    if (!mr->shadowCasting || !mesh || !mat || mat->isTransparent() || !d.PrepareMesh(*mesh)) continue;
    items.push_back({mr, mat, mesh, 0, 0});
  }
  if (items.empty()) return;
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.mesh->serial() < b.mesh->serial(); });
  instances.clear();
  BuildBatches(items, batches, true);

  // Fit the map to a sphere around the camera's view up to the shadow distance; a sphere keeps
  // its size as the camera turns, and snapping to texels keeps edges from crawling.
  const float farD = std::min(cam->farClipPlane(), light->shadowDistance);
  const float nearD = cam->nearClipPlane();
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    float z = (i & 4) ? farD : nearD;
    corners[i] = cam->ViewportToWorldPoint({float(i & 1), float((i >> 1) & 1), z});
  }
  Vec3 center;
  for (const Vec3& c : corners) center += c / 8.f;
  float radius = 0;
  for (const Vec3& c : corners) radius = std::max(radius, Distance(c, center));
  radius = std::ceil(radius);
  const Vec3 dir = light->transform().forward().Normalized();
  const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3::Forward() : Vec3::Up();
  const Quat rot = Quat::LookRotation(dir, up);
  const float texel = 2 * radius / float(kShadowMapSize);
  Vec3 lc = rot.Inverse() * center;
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  center = rot * lc;
  const float back = radius + 80.f;  // casters behind the view still throw shadows into it
  const Mat4 view = Mat4::TRS(center, rot, Vec3::One()).Inverse();
  const Mat4 proj = Mat4::Orthographic(-radius, radius, -radius, radius, -back, radius);
  lightViewProj = proj * view;

  d.EnsureShadowMap(kShadowMapSize);
  glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(light->shadowBias, light->shadowBias * 2.f);
  glUseProgram(d.shadow.id);
  glUniformMatrix4fv(d.shadow.Loc("uLightViewProj"), 1, GL_FALSE, lightViewProj.data());
  UploadInstances(d);
  const int before = stats.drawCalls;
  for (const Batch& b : batches) DrawInstanced(d, b);
  stats.shadowDrawCalls += stats.drawCalls - before;
  glDisable(GL_POLYGON_OFFSET_FILL);
  shadowReady = true;
}

void Renderer::Impl::SetMaterialState(internal::GlDevice& d, const Material& m, bool shadowsOn) {
  const LitLocs& L = litLocs;
  const Color c = m.color();
  glUniform4f(L.color, c.r, c.g, c.b, c.a);
  const Color e = m.emission();
  glUniform3f(L.emission, e.r, e.g, e.b);
  int flags = 0;
  if (m.unlit()) flags |= 1;
  if (m.receiveShadows()) flags |= 2;
  if (m.renderMode() == RenderMode::Cutout) flags |= 4;
  if (m.vertexColors()) flags |= 8;
  if (shadowsOn) flags |= 16;
  if (RenderSettings::fog) flags |= 32;
  glUniform1i(L.flags, flags);
  glUniform1f(L.cutoff, m.alphaCutoff());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, d.TextureOf(m.mainTexture().get()));
  if (m.isTransparent()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(ToGl(m.srcBlend()), ToGl(m.dstBlend()), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glDepthMask(m.zWrite() ? GL_TRUE : GL_FALSE);
  if (m.doubleSided())
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
}

void Renderer::Impl::CameraPass(internal::GlDevice& d, Renderer& r, Camera& cam, Light* light) {
  const Mat4 view = cam.worldToCameraMatrix();
  const Mat4 viewProj = cam.projectionMatrix() * view;
  const Vec3 camPos = cam.transform().position();
  const Vec3 camFwd = cam.transform().forward();

  items.clear();
  transparentItems.clear();
  for (MeshRenderer* mr : r.meshRenderers.items) {
    Mesh* mesh = mr->mesh().get();
    Material* mat = mr->sharedMaterial().get();
    if (!mesh || !mat || !LayerVisible(cam.cullingMask(), mr->gameObject().layer())) continue;
    if (!d.PrepareMesh(*mesh)) continue;
    const Mat4& m = mr->transform().localToWorldMatrix();
    const Vec3 center = m.MultiplyPoint3x4(mesh->bounds().center());
    const float depth = Dot(center - camPos, camFwd);
    (mat->isTransparent() ? transparentItems : items).push_back({mr, mat, mesh, mat->renderQueue(), depth});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.mat->serial() != b.mat->serial()) return a.mat->serial() < b.mat->serial();
    return a.mesh->serial() < b.mesh->serial();
  });
  std::sort(transparentItems.begin(), transparentItems.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    return a.depth > b.depth;  // far first
  });
  instances.clear();
  BuildBatches(items, batches, false);
  BuildBatches(transparentItems, transparentBatches, false);
  UploadInstances(d);

  d.EnsureShadowMap(kShadowMapSize);  // binds its own framebuffer: before the scene's
  glBindFramebuffer(GL_FRAMEBUFFER, d.sceneFbo);
  glViewport(0, 0, d.width, d.height);
  glDepthMask(GL_TRUE);
  if (cam.clearFlags() == CameraClearFlags::SolidColor) {
    const Color bg = cam.backgroundColor();
    glClearColor(bg.r, bg.g, bg.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (cam.clearFlags() == CameraClearFlags::Depth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // front faces wind clockwise as seen (see mesh.h)
  glCullFace(GL_BACK);

  CacheLocations(d);
  const LitLocs& L = litLocs;
  glUseProgram(d.lit.id);
  glUniformMatrix4fv(L.viewProj, 1, GL_FALSE, viewProj.data());
  glUniformMatrix4fv(L.lightViewProj, 1, GL_FALSE, lightViewProj.data());
  glUniform1i(L.tex, 0);
  glUniform1i(L.shadowMap, 1);
  // The shadow sampler always has a depth texture bound, lit or not (made before the scene pass).
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, d.shadowTex);
  const Vec3 toLight = light ? -light->transform().forward().Normalized() : Vec3::Up();
  const Color lc = light ? light->color * light->intensity : Color::Black();
  glUniform3f(L.lightDir, toLight.x, toLight.y, toLight.z);
  glUniform3f(L.lightColor, lc.r, lc.g, lc.b);
  const Color as = RenderSettings::ambientSkyColor, ag = RenderSettings::ambientGroundColor;
  glUniform3f(L.ambientSky, as.r, as.g, as.b);
  glUniform3f(L.ambientGround, ag.r, ag.g, ag.b);
  glUniform1f(L.shadowStrength, light ? std::clamp(light->shadowStrength, 0.f, 1.f) : 0.f);
  const float texel = 1.f / float(std::max(1, d.shadowSize));
  glUniform2f(L.shadowTexel, texel, texel);
  glUniform3f(L.cameraPos, camPos.x, camPos.y, camPos.z);
  glUniform2f(L.fogRange, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
  const Color fc = RenderSettings::fogColor;
  glUniform3f(L.fogColor, fc.r, fc.g, fc.b);

  const Material* current = nullptr;
  for (const std::vector<Batch>* list : {&batches, &transparentBatches}) {
    for (const Batch& b : *list) {
      if (b.mat != current) {
        SetMaterialState(d, *b.mat, shadowReady);
        current = b.mat;
      }
      DrawInstanced(d, b);
      stats.instances += b.count;
      stats.triangles += b.count * b.mesh->triangleCount();
    }
  }
  glDepthMask(GL_TRUE);
  DrawEffects(d, r, cam, viewProj);
}

void Renderer::Impl::DrawEffects(internal::GlDevice& d, Renderer& r, Camera& cam, const Mat4& viewProj) {
  const Vec3 camPos = cam.transform().position();
  effectVerts.clear();
  effectDraws.clear();
  auto push = [&](const Vec3& p, const Color& c, float u, float v) {
    effectVerts.insert(effectVerts.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, v});
  };
  // A camera-facing ribbon through `count` points given by `at`; widths and colours by fraction.
  auto ribbon = [&](int count, auto&& at, auto&& widthAt, auto&& colorAt, Material* mat, bool loop) {
    if (count < 2) return;
    const int first = int(effectVerts.size() / 9);
    const int segs = loop ? count : count - 1;
    float total = 0;
    for (int i = 0; i < segs; ++i) total += Distance(at(i), at((i + 1) % count));
    if (total <= 1e-6f) return;
    float run = 0;
    Vec3 prevL, prevR;
    float prevT = 0;
    for (int i = 0; i <= segs; ++i) {
      const int k = i % count;
      const Vec3 p = at(k);
      const Vec3 prev = (i > 0 || loop) ? at((k - 1 + count) % count) : p;
      const Vec3 next = (i < segs || loop) ? at((k + 1) % count) : p;
      if (i > 0) run += Distance(at((i - 1) % count), p);
      const float t = run / total;
      Vec3 tangent = (next - prev).Normalized();
      if (tangent.SqrLength() < 1e-12f) tangent = Vec3::Right();
      Vec3 side = Cross(tangent, (camPos - p).Normalized()).Normalized();
      if (side.SqrLength() < 1e-12f) side = Vec3::Up();
      const float hw = widthAt(t) * 0.5f;
      const Vec3 l = p - side * hw, rr = p + side * hw;
      if (i > 0) {
        const Color c0 = colorAt(prevT), c1 = colorAt(t);
        push(prevL, c0, prevT, 0), push(prevR, c0, prevT, 1), push(rr, c1, t, 1);
        push(prevL, c0, prevT, 0), push(rr, c1, t, 1), push(l, c1, t, 0);
      }
      prevL = l, prevR = rr, prevT = t;
    }
    Texture* tex = mat ? mat->mainTexture().get() : nullptr;
    const Color tint = mat ? mat->color() : Color::White();
    const int n = int(effectVerts.size() / 9) - first;
    if (!effectDraws.empty() && effectDraws.back().tex == tex && effectDraws.back().tint == tint)
      effectDraws.back().count += n;
    else
      effectDraws.push_back({tex, tint, first, n});
  };

  for (LineRenderer* lr : r.lines.items) {
    if (!LayerVisible(cam.cullingMask(), lr->gameObject().layer())) continue;
    const auto& pts = lr->positions();
    const Mat4& m = lr->transform().localToWorldMatrix();
    const bool world = lr->useWorldSpace;
    ribbon(
        int(pts.size()), [&](int i) { return world ? pts[size_t(i)] : m.MultiplyPoint3x4(pts[size_t(i)]); },
        [&](float t) { return Lerp(lr->startWidth, lr->endWidth, t); },
        [&](float t) { return lr->colorGradient.Evaluate(t); }, lr->material.get(), lr->loop);
  }
  for (TrailRenderer* tr : r.trails.items) {
    if (!LayerVisible(cam.cullingMask(), tr->gameObject().layer())) continue;
    const auto& pts = tr->points();
    // Head first: the object itself, then recorded points from the newest to the oldest.
    const bool head = tr->emitting;
    const int count = int(pts.size()) + (head ? 1 : 0);
    const Vec3 headPos = tr->transform().position();
    auto at = [&](int i) {
      if (head) return i == 0 ? headPos : pts[pts.size() - size_t(i)].position;
      return pts[pts.size() - 1 - size_t(i)].position;
    };
    ribbon(
        count, at, [&](float t) { return Lerp(tr->startWidth, tr->endWidth, t); },
        [&](float t) { return tr->colorGradient.Evaluate(t); }, tr->material.get(), false);
  }

  particleData.clear();
  particleDraws.clear();
  for (ParticleSystem* ps : r.particleSystems.items) {
    if (ps->particles().empty() || !LayerVisible(cam.cullingMask(), ps->gameObject().layer())) continue;
    const Mat4& m = ps->transform().localToWorldMatrix();
    const int first = int(particleData.size() / 8);
    for (const ParticleSystem::Particle& p : ps->particles()) {
      const float life = p.age / p.lifetime;
      const Vec3 pos = ps->worldSpace ? p.position : m.MultiplyPoint3x4(p.position);
      Color c = p.color;
      if (ps->colorOverLifetimeEnabled) {
        const Color k = ps->colorOverLifetime.Evaluate(life);
        c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
      }
      const float size = p.size * Lerp(1.f, ps->sizeOverLifetimeEnd, life);
      particleData.insert(particleData.end(), {pos.x, pos.y, pos.z, size, c.r, c.g, c.b, c.a});
    }
    Material* mat = ps->material.get();
    particleDraws.push_back({mat ? mat->mainTexture().get() : nullptr, mat ? mat->color() : Color::White(),
                             ps->additive, first, int(particleData.size() / 8) - first});
  }
  if (effectDraws.empty() && particleDraws.empty()) return;

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
  if (!effectDraws.empty()) {
    glUseProgram(d.effect.id);
    glUniformMatrix4fv(d.effect.Loc("uViewProj"), 1, GL_FALSE, viewProj.data());
    glUniform1i(d.effect.Loc("uTex"), 0);
    const GLint tintLoc = d.effect.Loc("uTint");
    glBindVertexArray(d.effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.effectVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(effectVerts.size() * 4), effectVerts.data(), GL_STREAM_DRAW);
    for (const EffectDraw& e : effectDraws) {
      glBindTexture(GL_TEXTURE_2D, d.TextureOf(e.tex));
      glUniform4f(tintLoc, e.tint.r, e.tint.g, e.tint.b, e.tint.a);
      glDrawArrays(GL_TRIANGLES, e.first, e.count);
      ++stats.drawCalls;
    }
  }
  if (!particleDraws.empty()) {
    const Quat cr = cam.transform().rotation();
    const Vec3 right = cr * Vec3::Right(), up = cr * Vec3::Up();
    glUseProgram(d.particle.id);
    glUniformMatrix4fv(d.particle.Loc("uViewProj"), 1, GL_FALSE, viewProj.data());
    glUniform3f(d.particle.Loc("uRight"), right.x, right.y, right.z);
    glUniform3f(d.particle.Loc("uUp"), up.x, up.y, up.z);
    glUniform1i(d.particle.Loc("uTex"), 0);
    const GLint hasTex = d.particle.Loc("uHasTex"), tintLoc = d.particle.Loc("uTint");
    glBindVertexArray(d.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.particleInstVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleData.size() * 4), particleData.data(), GL_STREAM_DRAW);
    for (const ParticleDraw& p : particleDraws) {
      glBlendFunc(GL_SRC_ALPHA, p.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      glBindTexture(GL_TEXTURE_2D, d.TextureOf(p.tex));
      glUniform1i(hasTex, p.tex ? 1 : 0);
      glUniform4f(tintLoc, p.tint.r, p.tint.g, p.tint.b, p.tint.a);
      for (GLuint a = 1; a <= 2; ++a)
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 32,
                              reinterpret_cast<void*>(size_t(p.first) * 32 + (a - 1) * 16));
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, p.count);
      ++stats.drawCalls;
    }
  }
  glDepthMask(GL_TRUE);
}

void Renderer::Impl::PostPass(internal::GlDevice& d, PostProcessVolume* vol) {
  const PostProcessProfile* prof = vol ? vol->profile().get() : nullptr;
  const float w = vol ? std::clamp(vol->weight, 0.f, 1.f) : 0.f;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (!prof || w <= 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.final.fbo);
    glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolved.fbo);
  glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindVertexArray(d.emptyVao);
  glActiveTexture(GL_TEXTURE0);
  const float bloom = prof->bloomIntensity * w;
  if (bloom > 0) {
    glViewport(0, 0, d.bloomA.w, d.bloomA.h);
    glBindFramebuffer(GL_FRAMEBUFFER, d.bloomA.fbo);
    glUseProgram(d.bright.id);
    glUniform1i(d.bright.Loc("uScene"), 0);
    glUniform1f(d.bright.Loc("uThreshold"), prof->bloomThreshold);
    glBindTexture(GL_TEXTURE_2D, d.resolved.tex);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(d.blur.id);
    glUniform1i(d.blur.Loc("uSrc"), 0);
    const GLint step = d.blur.Loc("uStep");
    for (int pass = 0; pass < 2; ++pass) {
      glBindFramebuffer(GL_FRAMEBUFFER, d.bloomB.fbo);
      glBindTexture(GL_TEXTURE_2D, d.bloomA.tex);
      glUniform2f(step, 1.f / float(d.bloomA.w), 0);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glBindFramebuffer(GL_FRAMEBUFFER, d.bloomA.fbo);
      glBindTexture(GL_TEXTURE_2D, d.bloomB.tex);
      glUniform2f(step, 0, 1.f / float(d.bloomA.h));
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    stats.drawCalls += 5;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, d.final.fbo);
  glViewport(0, 0, d.width, d.height);
  glUseProgram(d.post.id);
  const internal::Program& p = d.post;
  glUniform1i(p.Loc("uScene"), 0);
  glUniform1i(p.Loc("uBloom"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, d.bloomA.tex);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, d.resolved.tex);
  glUniform1f(p.Loc("uBloomIntensity"), bloom);
  // Exposure, white balance (warm = more red, less blue; tint = magenta vs green) and filter.
  const float ex = std::exp2(prof->exposure * w);
  const float t = prof->temperature * w * 0.2f, g = prof->tint * w * 0.2f;
  const Color f = Lerp(Color::White(), prof->colorFilter, w);
  glUniform3f(p.Loc("uMul"), ex * (1 + t) * (1 + g * 0.5f) * f.r, ex * (1 - g) * f.g,
              ex * (1 - t) * (1 + g * 0.5f) * f.b);
  glUniform1f(p.Loc("uContrast"), prof->contrast * w);
  glUniform1f(p.Loc("uSaturation"), prof->saturation * w);
  glUniform1f(p.Loc("uVignette"), prof->vignetteIntensity * w);
  const Color vc = prof->vignetteColor;
  glUniform3f(p.Loc("uVignetteColor"), vc.r, vc.g, vc.b);
  glUniform1f(p.Loc("uAspect"), float(d.width) / float(std::max(1, d.height)));
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
}

void Renderer::Impl::UiPass(internal::GlDevice& d) {
  const auto& lists = UiDrawQueue::Sorted();
  uiVerts.clear();
  uiDraws.clear();
  for (const UiDrawList* list : lists) {
    for (const UiQuad& q : list->quads) {
      const int first = int(uiVerts.size() / 17);
      const float w = Distance(q.corners[0], q.corners[1]), h = Distance(q.corners[0], q.corners[3]);
      const Vec2 local[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
      const Vec2 uv[4] = {{q.uv.x, q.uv.y}, {q.uv.z, q.uv.y}, {q.uv.z, q.uv.w}, {q.uv.x, q.uv.w}};
      const float shape = float(int(q.shape)), fill = float(int(q.fill));
      for (int k : {0, 1, 2, 0, 2, 3}) {
        const Vec2& p = q.corners[k];
        uiVerts.insert(uiVerts.end(), {p.x, p.y, uv[k].x, uv[k].y, q.color.r, q.color.g, q.color.b, q.color.a,
                                       local[k].x, local[k].y, w, h, shape, q.radius, fill,
                                       std::clamp(q.fillAmount, 0.f, 1.f), float(q.fillOrigin)});
      }
      Texture* tex = q.texture.get();
      if (!uiDraws.empty() && uiDraws.back().tex == tex && uiDraws.back().clip == q.clip)
        uiDraws.back().count += 6;
      else
        uiDraws.push_back({tex, q.clip, first, 6});
    }
  }
  if (uiDraws.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, d.final.fbo);
  glViewport(0, 0, d.width, d.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(d.ui.id);
  glUniform2f(d.ui.Loc("uScreen"), float(d.width), float(d.height));
  glUniform1i(d.ui.Loc("uTex"), 0);
  const GLint hasTex = d.ui.Loc("uHasTex");
  glBindVertexArray(d.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVerts.size() * 4), uiVerts.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  for (const UiDraw& u : uiDraws) {
    if (u.clip.z >= 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(GLint(u.clip.x), GLint(float(d.height) - u.clip.y - u.clip.w),
                GLsizei(std::max(0.f, u.clip.z)), GLsizei(std::max(0.f, u.clip.w)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, d.TextureOf(u.tex));
    glUniform1i(hasTex, u.tex ? 1 : 0);
    glDrawArrays(GL_TRIANGLES, u.first, u.count);
    ++stats.drawCalls;
    ++stats.uiDrawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
}

void Renderer::Render() {
  Impl& I = *impl_;
  const float now = Time::time();
  for (TrailRenderer* t : trails.items) t->Tick(now);

  Window* win = Window::current();
  internal::GlDevice* d = internal::GlDevice::Get();
  bool wanted = drawEveryFrame || frameRequested_;
  frameRequested_ = false;
  if (!win || !d || !wanted) {
    UiDrawQueue::Clear();
    return;
  }
  I.stats = {};
  d->EnsureTargets(std::max(1, win->drawableWidth()), std::max(1, win->drawableHeight()));

  I.cams.assign(cameras.items.begin(), cameras.items.end());
  std::stable_sort(I.cams.begin(), I.cams.end(),
                   [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  Light* light = lights.items.empty() ? nullptr : lights.items.front();
  Camera* mainCam = Camera::main();

  I.ShadowPass(*d, *this, light, mainCam ? mainCam : (I.cams.empty() ? nullptr : I.cams.front()));
  if (I.cams.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, d->sceneFbo);
    glViewport(0, 0, d->width, d->height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* c : I.cams) I.CameraPass(*d, *this, *c, light);
  I.stats.cameras = int(I.cams.size());

  PostProcessVolume* vol = nullptr;
  for (PostProcessVolume* v : volumes.items)
    if (!vol || v->priority > vol->priority) vol = v;
  I.PostPass(*d, vol);
  I.UiPass(*d);
  UiDrawQueue::Clear();
  d->hasFrame = true;
  glBindVertexArray(0);

  if (autoPresent && !win->headless()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d->final.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, d->width, d->height, 0, 0, win->drawableWidth(), win->drawableHeight(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    win->Swap();
  }
  g_stats = I.stats;
}

}  // namespace zen
