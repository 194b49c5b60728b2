// The lit scene: the shadow map fitted around the main camera's view, and each camera's pass of
// opaque then transparent meshes drawn as instanced batches with their materials' state.
#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/internal/gl_device.h"
#include "platform/render/internal/renderer_impl.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"

namespace zen {
namespace {

// Texels along each side of the square shadow map.
constexpr int kShadowMapSize = 2048;

// Maps a material's blend factor to its GL constant; a value outside the enum falls through to
// GL_ONE.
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

}  // namespace

// Draws the depth of the shadow casters as the light sees them, once per frame for all cameras.
// Leaves lightViewProj and shadowReady for CameraPass, so it has to run first.
void Renderer::Impl::ShadowPass(internal::GlDevice& d, Renderer& r, Light* light, Camera* cam) {
  // Cleared up front so that each early return leaves shadows off in the material flags.
  shadowReady = false;
  if (!light || !light->shadows || !cam) return;
  items.clear();
  for (MeshRenderer* mr : r.meshRenderers.items) {
    Mesh* mesh = mr->mesh().get();
    Material* mat = mr->sharedMaterial().get();
    // PrepareMesh comes last in the test, so it runs just for meshes that would cast. Casters are
    // not filtered by the camera's culling mask.
    if (!mr->shadowCasting || !mesh || !mat || mat->isTransparent() || !d.PrepareMesh(*mesh)) continue;
    items.push_back({mr, mat, mesh, 0, 0});
  }
  if (items.empty()) return;
  // Only the mesh decides the order here, which puts equal meshes side by side for instancing even
  // when their materials differ.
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
    // The bits of i choose the corner: i = 5 (binary 101) is x = 1, y = 0 at the far distance.
    float z = (i & 4) ? farD : nearD;
    corners[i] = cam->ViewportToWorldPoint({float(i & 1), float((i >> 1) & 1), z});
  }
  Vec3 center;
  for (const Vec3& c : corners) center += c / 8.f;
  float radius = 0;
  for (const Vec3& c : corners) radius = std::max(radius, Distance(c, center));
  // Rounding up to a whole unit hides tiny float differences between frames, which would otherwise
  // change the texel size and undo the snapping below.
  radius = std::ceil(radius);
  const Vec3 dir = light->transform().forward().Normalized();
  // A light shining almost straight up or down is nearly parallel to the up axis, which then
  // cannot define a rotation.
  const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3::Forward() : Vec3::Up();
  const Quat rot = Quat::LookRotation(dir, up);
  // World size of one shadow texel: a radius of 64 gives 128 / 2048 = 0.0625.
  const float texel = 2 * radius / float(kShadowMapSize);
  // Snaps in the light's own axes, where x and y follow the map's texel grid. With a texel of
  // 0.0625, x = 1.03 becomes 16 texels, or 1.0. Depth along z does not move the grid and stays as
  // it is.
  Vec3 lc = rot.Inverse() * center;
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  center = rot * lc;
  const float back = radius + 80.f;  // casters behind the view still throw shadows into it
  const Mat4 view = Mat4::TRS(center, rot, Vec3::One()).Inverse();
  // The depth range is relative to the centre and reaches further towards the light: for a radius
  // of 64 it runs from -144 to 64.
  const Mat4 proj = Mat4::Orthographic(-radius, radius, -radius, radius, -back, radius);
  lightViewProj = proj * view;

  d.EnsureShadowMap(kShadowMapSize);
  glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  // Depth writes must be on before the clear, because the last material drawn may have turned them
  // off and glClear obeys the mask.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  // Both sides of a surface cast, so open or single-sided meshes throw shadows from either
  // direction.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the light, more on surfaces steep to it, so that lit
  // surfaces do not shadow themselves.
  glPolygonOffset(light->shadowBias, light->shadowBias * 2.f);
  glUseProgram(d.shadow.id);
  glUniformMatrix4fv(d.shadow.Loc("uLightViewProj"), 1, GL_FALSE, lightViewProj.data());
  UploadInstances(d);
  // DrawInstanced adds to the common draw count; the difference is the shadow pass's share.
  const int before = stats.drawCalls;
  for (const Batch& b : batches) DrawInstanced(d, b);
  stats.shadowDrawCalls += stats.drawCalls - before;
  glDisable(GL_POLYGON_OFFSET_FILL);
  shadowReady = true;
}

// Applies one material's uniforms, texture, blending, depth writes and culling. The uniforms go to
// the bound program, so the lit program must be in use and litLocs filled in.
void Renderer::Impl::SetMaterialState(internal::GlDevice& d, const Material& m, bool shadowsOn) {
  const LitLocs& L = litLocs;
  const Color c = m.color();
  glUniform4f(L.color, c.r, c.g, c.b, c.a);
  const Color e = m.emission();
  glUniform3f(L.emission, e.r, e.g, e.b);
  // Each option is one bit for the shader. A lit, opaque material that receives shadows, with the
  // shadow map ready and fog on, gives 2 + 16 + 32 = 50.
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
    // The material's factors apply to colour only; alpha accumulates coverage in the same way for
    // every blend mode.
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

// Draws one camera's view into the scene target: sorts the visible meshes into opaque and
// transparent lists, batches and uploads them, draws both in that order, then adds the effects.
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
    // Distance along the view direction, not straight-line distance, taken at the centre of the
    // mesh's bounds. Large or interlocking transparent meshes are thus ordered as wholes.
    const float depth = Dot(center - camPos, camFwd);
    (mat->isTransparent() ? transparentItems : items).push_back({mr, mat, mesh, mat->renderQueue(), depth});
  }
  // The render queue comes first; within it, equal materials and then equal meshes sit together,
  // which keeps state changes few and batches long.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.mat->serial() != b.mat->serial()) return a.mat->serial() < b.mat->serial();
    return a.mesh->serial() < b.mesh->serial();
  });
  // Here order matters more than batching, because blending needs the farther surfaces drawn
  // already.
  std::sort(transparentItems.begin(), transparentItems.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    return a.depth > b.depth;  // far first
  });
  // Both lists share one instance buffer: it is cleared once before the two builds and uploaded
  // once after them.
  instances.clear();
  BuildBatches(items, batches, false);
  BuildBatches(transparentItems, transparentBatches, false);
  UploadInstances(d);

  d.EnsureShadowMap(kShadowMapSize);  // binds its own framebuffer: before the scene's
  glBindFramebuffer(GL_FRAMEBUFFER, d.sceneFbo);
  glViewport(0, 0, d.width, d.height);
  glDepthMask(GL_TRUE);
  // Depth keeps the picture of earlier cameras and draws over it; a mode that matches neither
  // branch keeps both colour and depth.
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
  // The shader gets the direction towards the light, hence the minus. Without a light the
  // direction is still a valid unit vector, and the black colour removes its effect.
  const Vec3 toLight = light ? -light->transform().forward().Normalized() : Vec3::Up();
  const Color lc = light ? light->color * light->intensity : Color::Black();
  glUniform3f(L.lightDir, toLight.x, toLight.y, toLight.z);
  glUniform3f(L.lightColor, lc.r, lc.g, lc.b);
  const Color as = RenderSettings::ambientSkyColor, ag = RenderSettings::ambientGroundColor;
  glUniform3f(L.ambientSky, as.r, as.g, as.b);
  glUniform3f(L.ambientGround, ag.r, ag.g, ag.b);
  glUniform1f(L.shadowStrength, light ? std::clamp(light->shadowStrength, 0.f, 1.f) : 0.f);
  // One texel in texture coordinates, 1/2048 for the full map; the max avoids dividing by zero.
  const float texel = 1.f / float(std::max(1, d.shadowSize));
  glUniform2f(L.shadowTexel, texel, texel);
  glUniform3f(L.cameraPos, camPos.x, camPos.y, camPos.z);
  glUniform2f(L.fogRange, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
  const Color fc = RenderSettings::fogColor;
  glUniform3f(L.fogColor, fc.r, fc.g, fc.b);

  // State is set again only when the material changes. It starts as null for each camera, so
  // nothing is assumed about the state left by the previous one.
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
  // The last material may have switched depth writes off.
  glDepthMask(GL_TRUE);
  DrawEffects(d, r, cam, viewProj);
}

}  // namespace zen
