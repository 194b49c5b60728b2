// Passes over the whole screen: post-processing (bloom, exposure, white balance, contrast,
// saturation, vignette) and the UI drawn on top.
#include <algorithm>
#include <cmath>

#include "platform/render/internal/gl_device.h"
#include "platform/render/internal/renderer_impl.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/ui_draw_list.h"

namespace zen {

// Takes the scene target to the final target, graded by the volume's profile. The scene is first
// copied to a texture, bright parts are blurred for bloom, and one full-screen draw combines them.
void Renderer::Impl::PostPass(internal::GlDevice& d, PostProcessVolume* vol) {
  const PostProcessProfile* prof = vol ? vol->profile().get() : nullptr;
  const float w = vol ? std::clamp(vol->weight, 0.f, 1.f) : 0.f;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // Without a profile or weight a plain copy is enough, and no shader runs.
  if (!prof || w <= 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.final.fbo);
    glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolved.fbo);
  glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The full-screen draws take three vertices each and no mesh data, but core GL still requires a
  // vertex array to be bound.
  glBindVertexArray(d.emptyVao);
  glActiveTexture(GL_TEXTURE0);
  // Weight scales each effect's strength, so bloom fades along with the rest; the threshold below
  // is not scaled.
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
    // Each round blurs across from A to B, then down from B to A. The result always ends in A,
    // which the final draw samples.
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
    // One bright pass plus two rounds of two blurs.
    stats.drawCalls += 5;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, d.final.fbo);
  glViewport(0, 0, d.width, d.height);
  glUseProgram(d.post.id);
  const internal::Program& p = d.post;
  glUniform1i(p.Loc("uScene"), 0);
  glUniform1i(p.Loc("uBloom"), 1);
  glActiveTexture(GL_TEXTURE1);
  // Bound even when bloom is off; the intensity is then 0, so old contents of the texture carry no
  // weight.
  glBindTexture(GL_TEXTURE_2D, d.bloomA.tex);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, d.resolved.tex);
  glUniform1f(p.Loc("uBloomIntensity"), bloom);
  // Exposure, white balance (warm = more red, less blue; tint = magenta vs green) and filter.
  const float ex = std::exp2(prof->exposure * w);
  // At full weight, temperature 1 gives t = 0.2: red times 1.2 and blue times 0.8. Tint 1 gives g
  // = 0.2: green times 0.8, red and blue times 1.1.
  const float t = prof->temperature * w * 0.2f, g = prof->tint * w * 0.2f;
  // Fades the filter in from white, which changes nothing at weight 0.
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

// Turns the queued quads into one vertex buffer and draws it over the finished picture, so the UI
// is not graded. Lists are taken in the queue's sorted order, and later quads cover earlier ones.
void Renderer::Impl::UiPass(internal::GlDevice& d) {
  const auto& lists = UiDrawQueue::Sorted();
  uiVerts.clear();
  uiDraws.clear();
  for (const UiDrawList* list : lists) {
    for (const UiQuad& q : list->quads) {
      // One vertex is 17 floats; first is the index of this quad's first vertex.
      const int first = int(uiVerts.size() / 17);
      // Size is measured along the edges, so a rotated quad keeps its true width and height. The
      // shader receives them with a position inside the quad, independent of where it lies on
      // screen.
      const float w = Distance(q.corners[0], q.corners[1]), h = Distance(q.corners[0], q.corners[3]);
      const Vec2 local[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
      const Vec2 uv[4] = {{q.uv.x, q.uv.y}, {q.uv.z, q.uv.y}, {q.uv.z, q.uv.w}, {q.uv.x, q.uv.w}};
      const float shape = float(int(q.shape)), fill = float(int(q.fill));
      // Two triangles that share the diagonal from corner 0 to corner 2.
      for (int k : {0, 1, 2, 0, 2, 3}) {
        const Vec2& p = q.corners[k];
        uiVerts.insert(uiVerts.end(), {p.x, p.y, uv[k].x, uv[k].y, q.color.r, q.color.g, q.color.b, q.color.a,
                                       local[k].x, local[k].y, w, h, shape, q.radius, fill,
                                       std::clamp(q.fillAmount, 0.f, 1.f), float(q.fillOrigin)});
      }
      Texture* tex = q.texture.get();
      // Merges only with the draw just before. Joining equal textures further apart would save
      // calls but change which quad lies on top.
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
    // A negative clip width means no clipping; a width of 0 clips everything away.
    if (u.clip.z >= 0) {
      glEnable(GL_SCISSOR_TEST);
      // Clip rectangles count y from the top and GL from the bottom: at a height of 1080, a clip
      // at y = 100 that is 200 high starts at 780.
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
  // The scissor also crops clears and blits, so leaving it on would cut the copy to the window and
  // the next frame's clear.
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace zen
