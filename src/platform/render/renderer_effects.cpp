// Effects drawn after a camera's meshes: camera-facing ribbons for lines and trails, and particles
// as instanced billboards.
#include "platform/render/camera.h"
#include "platform/render/internal/gl_device.h"
#include "platform/render/internal/renderer_impl.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/trail_renderer.h"

namespace zen {

// Gathers the geometry of all effects on the CPU first, then uploads one buffer for ribbons and
// one for particles. CameraPass calls it last, with the scene framebuffer bound and depth testing
// on, so meshes already drawn hide effects behind them.
void Renderer::Impl::DrawEffects(internal::GlDevice& d, Renderer& r, Camera& cam, const Mat4& viewProj) {
  const Vec3 camPos = cam.transform().position();
  effectVerts.clear();
  effectDraws.clear();
  // One vertex is 9 floats: position 3, colour 4, texture coordinates 2. The divisions by 9 below
  // turn buffer sizes into vertex indices.
  auto push = [&](const Vec3& p, const Color& c, float u, float v) {
    effectVerts.insert(effectVerts.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, v});
  };
  // A camera-facing ribbon through `count` points given by `at`; widths and colours by fraction.
  auto ribbon = [&](int count, auto&& at, auto&& widthAt, auto&& colorAt, Material* mat, bool loop) {
    if (count < 2) return;
    const int first = int(effectVerts.size() / 9);
    // A loop has one more segment to close it: 4 points give 4 segments when looped and 3 when
    // open.
    const int segs = loop ? count : count - 1;
    float total = 0;
    for (int i = 0; i < segs; ++i) total += Distance(at(i), at((i + 1) % count));
    // Points that all coincide have no length, and t below divides by it.
    if (total <= 1e-6f) return;
    float run = 0;
    Vec3 prevL, prevR;
    float prevT = 0;
    // Runs one past the last segment's start, to its end. In a loop of 4 points, i = 4 wraps to
    // point 0 but has t = 1, so the gradient and texture finish there instead of jumping back to
    // 0.
    for (int i = 0; i <= segs; ++i) {
      const int k = i % count;
      const Vec3 p = at(k);
      // The tangent spans both neighbours, which smooths the joints; the ends of an open ribbon
      // have one neighbour and use the point itself for the other.
      const Vec3 prev = (i > 0 || loop) ? at((k - 1 + count) % count) : p;
      const Vec3 next = (i < segs || loop) ? at((k + 1) % count) : p;
      if (i > 0) run += Distance(at((i - 1) % count), p);
      const float t = run / total;
      Vec3 tangent = (next - prev).Normalized();
      if (tangent.SqrLength() < 1e-12f) tangent = Vec3::Right();
      // Perpendicular to both the ribbon and the line of sight, so the flat side faces the camera.
      // The cross product vanishes where the ribbon runs straight at the camera, hence the
      // fallback after it.
      Vec3 side = Cross(tangent, (camPos - p).Normalized()).Normalized();
      if (side.SqrLength() < 1e-12f) side = Vec3::Up();
      const float hw = widthAt(t) * 0.5f;
      const Vec3 l = p - side * hw, rr = p + side * hw;
      // Two triangles join the previous edge to this one. Both edges share their corners with the
      // next segment, so no gaps open at bends; v is 0 on the left and 1 on the right.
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
    // A ribbon that looks like the previous one extends its draw call. This works because vertices
    // are appended in order, so the two ranges touch; texture and tint are set per draw and must
    // match.
    if (!effectDraws.empty() && effectDraws.back().tex == tex && effectDraws.back().tint == tint)
      effectDraws.back().count += n;
    else
      effectDraws.push_back({tex, tint, first, n});
  };

  for (LineRenderer* lr : r.lines.items) {
    if (!LayerVisible(cam.cullingMask(), lr->gameObject().layer())) continue;
    const auto& pts = lr->positions();
    const Mat4& m = lr->transform().localToWorldMatrix();
    // Local points go through the object's matrix, but the widths are applied afterwards and so do
    // not scale with the object.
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
    // With the head on and 3 recorded points, at(0) is the object, at(1) is pts[2] and at(3) is
    // pts[0]. Without it, at(0) is pts[2]. Fraction 0, and with it startWidth, is therefore at the
    // newest end.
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
    // One instance is 8 floats: position and size, then colour. first counts instances, not
    // floats.
    const int first = int(particleData.size() / 8);
    for (const ParticleSystem::Particle& p : ps->particles()) {
      const float life = p.age / p.lifetime;
      const Vec3 pos = ps->worldSpace ? p.position : m.MultiplyPoint3x4(p.position);
      Color c = p.color;
      if (ps->colorOverLifetimeEnabled) {
        const Color k = ps->colorOverLifetime.Evaluate(life);
        c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
      }
      // A particle of size 0.3 with an end multiplier of 0 measures 0.15 at half its life.
      const float size = p.size * Lerp(1.f, ps->sizeOverLifetimeEnd, life);
      particleData.insert(particleData.end(), {pos.x, pos.y, pos.z, size, c.r, c.g, c.b, c.a});
    }
    Material* mat = ps->material.get();
    particleDraws.push_back({mat ? mat->mainTexture().get() : nullptr, mat ? mat->color() : Color::White(),
                             ps->additive, first, int(particleData.size() / 8) - first});
  }
  // Returns before any GL state is touched.
  if (effectDraws.empty() && particleDraws.empty()) return;

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Effects are still tested against the scene's depth but do not write it, so overlapping
  // translucent quads do not cut holes in each other.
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
    // All billboards share the camera's right and up axes, so they lie parallel to the view plane
    // whatever their position.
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
      // Additive systems leave the destination at full strength, so light adds up; the others
      // cover it by their alpha.
      glBlendFunc(GL_SRC_ALPHA, p.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      glBindTexture(GL_TEXTURE_2D, d.TextureOf(p.tex));
      glUniform1i(hasTex, p.tex ? 1 : 0);
      glUniform4f(tintLoc, p.tint.r, p.tint.g, p.tint.b, p.tint.a);
      // glDrawArraysInstanced has no base instance, so each draw shifts the attribute pointers to
      // its own range instead. An instance is 32 bytes: for first = 10, attribute 1 starts at byte
      // 320 and attribute 2 at 336. The instance buffer must still be bound here, since the
      // pointers refer to it.
      for (GLuint a = 1; a <= 2; ++a)
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 32,
                              reinterpret_cast<void*>(size_t(p.first) * 32 + (a - 1) * 16));
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, p.count);
      ++stats.drawCalls;
    }
  }
  // glClear obeys the depth mask, so depth writes are turned back on for later passes.
  glDepthMask(GL_TRUE);
}

}  // namespace zen
