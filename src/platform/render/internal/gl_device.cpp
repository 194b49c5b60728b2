/*
 * Owns the renderer's OpenGL objects: shader programs, shared vertex layouts, render targets, the
 * shadow map, and the GPU copies of meshes and textures. Create makes the single instance and must
 * run with a GL context current; the Ensure, Prepare and TextureOf calls then build or refresh
 * resources when they are asked for. Meshes and textures store their own handles together with the
 * device generation and the content version they were uploaded at. A different generation means
 * the handles belong to another context and are dropped without deleting, while a different
 * version only causes a new upload.
 */
#include "platform/render/internal/gl_device.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/render/internal/shaders.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "platform/scene/log.h"

namespace zen::internal {
namespace {

// Vertex layout uploaded by PrepareMesh: position at byte 0, normal at 12, colour at 24 and uv at
// 28. The attribute pointers there repeat these offsets as plain numbers, so both must change
// together.
struct PackedVertex {
  float pos[3];
  float normal[3];
  uint8_t color[4];
  float uv[2];
};
static_assert(sizeof(PackedVertex) == 36);

// Clamps and rounds to the nearest step: 0.5 gives 127.5 + 0.5, so 128.
uint8_t ToByte(float v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.f + 0.5f); }

GLuint Compile(GLenum type, const char* name, const char* src, bool gles) {
  // The version line must come first in a shader, so the sources carry none. OpenGL ES has no
  // default precision for floats in fragment shaders or for shadow samplers, hence the extra
  // lines.
  std::string full = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                            "precision highp sampler2DShadow;\n"
                          : "#version 330 core\n";
  full += src;
  GLuint s = glCreateShader(type);
  const char* p = full.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Errorf("Renderer: shader '%s' (%s) does not compile: %s", name,
                type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

Program BuildProgram(const char* name, const char* vs, const char* fs, bool gles) {
  Program p;
  GLuint v = Compile(GL_VERTEX_SHADER, name, vs, gles);
  GLuint f = Compile(GL_FRAGMENT_SHADER, name, fs, gles);
  // Both stages are compiled before this test, so one run logs the errors of both; whichever
  // succeeded is released.
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return p;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, v);
  glAttachShader(id, f);
  glLinkProgram(id);
  // A shader attached to a program is only marked for deletion here and goes away with the
  // program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
    Log::Errorf("Renderer: program '%s' does not link: %s", name, log);
    glDeleteProgram(id);
    return p;
  }
  p.id = id;
  return p;
}

void ResizeColorTarget(ColorTarget& t, int w, int h, bool linear) {
  // The filter is not compared, so a target keeps the one given when it was last created or
  // resized.
  if (t.fbo && t.w == w && t.h == h) return;
  if (!t.fbo) {
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.tex);
  }
  t.w = w;
  t.h = h;
  glBindTexture(GL_TEXTURE_2D, t.tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter reads mipmaps. With only level 0 present the texture would be
  // incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The framebuffer stays bound on return, so after a resize the caller has to bind the one it
  // wants to draw to.
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
}

void DeleteColorTarget(ColorTarget& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.tex) glDeleteTextures(1, &t.tex);
  t = {};
}

bool GlDevice::Create(bool headless, int msaaSamples) {
  // Moves on before anything is built, so handles that meshes and textures kept from an earlier
  // context no longer match.
  ++generation_;
  instance_.reset(new GlDevice());
  instance_->headless = headless;
  instance_->gles = IsGlEs();
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Keeps the sample count between 1 and what the context supports: 8 asked with a limit of 4
  // gives 4, and 0 gives 1.
  instance_->msaa = std::max(1, std::min(msaaSamples, int(maxSamples)));
  if (!instance_->Init()) {
    instance_.reset();
    return false;
  }
  return true;
}

void GlDevice::Destroy() {
  GlDevice* d = instance_.get();
  if (!d) return;
  // Needs the context still current. Handles held by meshes and textures are not deleted here; the
  // new generation at the end makes them stale instead.
  d->DestroyTargets();
  for (Program* p : {&d->lit, &d->shadow, &d->effect, &d->particle, &d->post, &d->bright, &d->blur, &d->ui})
    if (p->id) glDeleteProgram(p->id);
  // GL ignores the name 0 in these deletes, so objects that were never made need no test. The
  // counts passed below must follow the array lengths.
  GLuint bufs[] = {d->instanceVbo, d->effectVbo, d->particleQuadVbo, d->particleInstVbo, d->uiVbo};
  glDeleteBuffers(5, bufs);
  GLuint vaos[] = {d->effectVao, d->particleVao, d->uiVao, d->emptyVao};
  glDeleteVertexArrays(4, vaos);
  glDeleteTextures(1, &d->whiteTex);
  instance_.reset();
  ++generation_;  // every handle of the closed context is stale now
}

bool GlDevice::Init() {
  using namespace shaders;
  lit = BuildProgram("lit", kLitVertex, kLitFragment, gles);
  shadow = BuildProgram("shadow", kShadowVertex, kShadowFragment, gles);
  effect = BuildProgram("effect", kEffectVertex, kEffectFragment, gles);
  particle = BuildProgram("particle", kParticleVertex, kParticleFragment, gles);
  post = BuildProgram("post", kFullscreenVertex, kPostFragment, gles);
  bright = BuildProgram("bright", kFullscreenVertex, kBrightFragment, gles);
  blur = BuildProgram("blur", kFullscreenVertex, kBlurFragment, gles);
  ui = BuildProgram("ui", kUiVertex, kUiFragment, gles);
  // Checked after all the builds, so the log names every program that failed and not just the
  // first. A single failure makes Create fail.
  for (Program* p : {&lit, &shadow, &effect, &particle, &post, &bright, &blur, &ui})
    if (!p->id) return false;

  // One white texel, which TextureOf returns for a null texture, so a draw without a texture still
  // has something valid to sample.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex);
  glBindTexture(GL_TEXTURE_2D, whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenBuffers(1, &instanceVbo);

  // Ribbons: position, colour, uv.
  glGenVertexArrays(1, &effectVao);
  glGenBuffers(1, &effectVbo);
  glBindVertexArray(effectVao);
  // Each attribute pointer call records the buffer bound at that moment, so this must come before
  // them. The stride of 36 bytes is nine floats: 3 + 4 + 2.
  glBindBuffer(GL_ARRAY_BUFFER, effectVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(28));

  // Billboards: a unit quad as a strip, per-instance centre+size and colour.
  const float quad[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenVertexArrays(1, &particleVao);
  glGenBuffers(1, &particleQuadVbo);
  glGenBuffers(1, &particleInstVbo);
  glBindVertexArray(particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, particleQuadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  // Attribute 0 keeps reading the quad buffer; only the pointers set from here on use the instance
  // buffer.
  glBindBuffer(GL_ARRAY_BUFFER, particleInstVbo);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
  // A divisor of 1 advances the attribute once per instance, so the four corners of a quad share
  // one centre, size and colour.
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
  glVertexAttribDivisor(2, 1);

  // UI: pos, uv, colour, local+size, shape, fill origin (17 floats).
  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  // The stride must match the sum of the sizes below: 2 + 2 + 4 + 4 + 4 + 1 = 17 floats. The loop
  // yields byte offsets 0, 8, 16, 32, 48 and 64.
  const GLsizei stride = 17 * 4;
  const int sizes[] = {2, 2, 4, 4, 4, 1};
  size_t off = 0;
  for (int i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(GLuint(i));
    glVertexAttribPointer(GLuint(i), sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
    off += size_t(sizes[i]) * 4;
  }
  // A core profile refuses to draw without a vertex array bound, so draws that read no attributes
  // need this empty one.
  glGenVertexArrays(1, &emptyVao);
  glBindVertexArray(0);
  // One check at the end is enough, since GL keeps an error flag until it is read.
  return glGetError() == GL_NO_ERROR;
}

bool GlDevice::EnsureTargets(int w, int h) {
  // Returns the remembered result for an unchanged size, so a size the device cannot make is
  // neither retried nor logged again on each call.
  if (w == width && h == height && sceneFbo) return targetsComplete;
  width = w;
  height = h;
  if (!sceneFbo) {
    glGenFramebuffers(1, &sceneFbo);
    glGenRenderbuffers(1, &sceneColorRb);
    glGenRenderbuffers(1, &sceneDepthRb);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColorRb);
  // With one sample, 0 is passed, which asks for plain single-sampled storage. The depth buffer
  // below must use the same count, or the framebuffer is incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa > 1 ? msaa : 0, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepthRb);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa > 1 ? msaa : 0, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColorRb);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepthRb);
  targetsComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!targetsComplete) Log::Errorf("Renderer: the device cannot make a %dx%d scene target", w, h);
  ResizeColorTarget(resolved, w, h, true);
  ResizeColorTarget(final, w, h, false);
  // A quarter of the size in each direction, but at least one texel: 1280x720 gives 320x180, and a
  // width of 3 gives 1 instead of 0.
  ResizeColorTarget(bloomA, std::max(1, w / 4), std::max(1, h / 4), true);
  ResizeColorTarget(bloomB, std::max(1, w / 4), std::max(1, h / 4), true);
  // The reallocated targets hold no drawn image yet.
  hasFrame = false;
  return targetsComplete;
}

void GlDevice::EnsureShadowMap(int size) {
  if (shadowTex && shadowSize == size) return;
  if (!shadowTex) {
    glGenTextures(1, &shadowTex);
    glGenFramebuffers(1, &shadowFbo);
  }
  shadowSize = size;
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  // With the comparison mode set below, linear filtering lets the hardware blend the results of
  // neighbouring depth tests, which softens shadow edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling returns the outcome of a test instead of a depth: lit where the reference is less
  // than or equal to the stored value. Shadow samplers in the shaders need this mode.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  GLenum none = GL_NONE;
  // Only depth is attached. Desktop GL can report the framebuffer as incomplete while a colour
  // buffer is still selected for drawing or reading.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("Renderer: the shadow map target is incomplete");
}

void GlDevice::DestroyTargets() {
  if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
  GLuint rbs[] = {sceneColorRb, sceneDepthRb};
  glDeleteRenderbuffers(2, rbs);
  // The zeroed handles, not the sizes, make EnsureTargets and EnsureShadowMap generate new objects
  // next time.
  sceneFbo = sceneColorRb = sceneDepthRb = 0;
  DeleteColorTarget(resolved);
  DeleteColorTarget(final);
  DeleteColorTarget(bloomA);
  DeleteColorTarget(bloomB);
  if (shadowTex) glDeleteTextures(1, &shadowTex);
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  shadowTex = shadowFbo = 0;
  width = height = 0;
  hasFrame = false;
}

bool GlDevice::PrepareMesh(Mesh& m) {
  // An empty mesh is the only case that returns false; it gets no GPU objects, and the caller has
  // nothing to draw.
  if (m.indices().empty()) return false;
  if (m.gpuContext != generation_) {
    // Forgotten and not deleted: in the present context the same numbers may name other objects.
    m.gpuVao = m.gpuVbo = m.gpuIbo = 0;
    m.gpuVersion = 0;
  }
  // Handles exist and the content is unchanged. After an edit the same objects are kept and the
  // whole mesh is uploaded again.
  if (m.gpuVao && m.gpuVersion == m.version()) return true;
  if (!m.gpuVao) {
    glGenVertexArrays(1, &m.gpuVao);
    glGenBuffers(1, &m.gpuVbo);
    glGenBuffers(1, &m.gpuIbo);
    m.gpuContext = generation_;
  }
  const size_t n = size_t(m.vertexCount());
  std::vector<PackedVertex> verts(n);
  for (size_t i = 0; i < n; ++i) {
    PackedVertex& v = verts[i];
    const Vec3& p = m.positions()[i];
    // Normals, colours and uvs may be missing or shorter than the positions; vertices past their
    // end get an up normal, white and a zero uv.
    Vec3 nn = i < m.normals().size() ? m.normals()[i] : Vec3::Up();
    Color c = i < m.colors().size() ? m.colors()[i] : Color::White();
    Vec2 uv = i < m.uvs().size() ? m.uvs()[i] : Vec2{};
    v = {{p.x, p.y, p.z},
         {nn.x, nn.y, nn.z},
         {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)},
         {uv.x, uv.y}};
  }
  glBindVertexArray(m.gpuVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.gpuVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(PackedVertex)), verts.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  // Normalised bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 36, reinterpret_cast<void*>(24));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(28));
  // The index buffer binding is stored in the vertex array, so it has to be made while the mesh's
  // own array is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.gpuIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices().size() * 4), m.indices().data(),
               GL_STATIC_DRAW);
  // The per-instance matrix columns; their buffer offset is set for each draw.
  for (GLuint a = 4; a < 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  // Unbinding stops later index buffer binds from changing this mesh's array.
  glBindVertexArray(0);
  m.gpuVersion = m.version();
  return true;
}

// Binds the texture only when it uploads, so the caller must bind the returned handle itself.
GLuint GlDevice::TextureOf(Texture* t) {
  if (!t) return whiteTex;
  if (t->gpuContext != generation_) {
    t->gpuHandle = 0;
    t->gpuVersion = 0;
  }
  if (t->gpuHandle && t->gpuVersion == t->version()) return t->gpuHandle;
  const bool fresh = t->gpuHandle == 0;
  if (fresh) {
    glGenTextures(1, &t->gpuHandle);
    t->gpuContext = generation_;
  }
  glBindTexture(GL_TEXTURE_2D, t->gpuHandle);
  // Rows are tightly packed. With GL's default alignment of 4, a single-channel row 5 pixels wide
  // would be read as 8 bytes and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool r8 = t->format() == TextureFormat::R8;
  // Specifies the storage afresh, so a new version may also change the size or format under the
  // same handle.
  glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, t->width(), t->height(), 0, r8 ? GL_RED : GL_RGBA,
               GL_UNSIGNED_BYTE, t->pixels().data());
  const GLint filter = t->linearFilter() ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t->gpuVersion = t->version();
  return t->gpuHandle;
}

void GlDevice::ReleaseMesh(Mesh& m) {
  // Does nothing without a device or for handles of another generation, where deleting could hit
  // an unrelated object with the same number.
  if (!instance_ || m.gpuContext != generation_ || !m.gpuVao) return;
  glDeleteVertexArrays(1, &m.gpuVao);
  GLuint b[] = {m.gpuVbo, m.gpuIbo};
  glDeleteBuffers(2, b);
  // A zero vertex array makes PrepareMesh start over if the mesh is drawn again.
  m.gpuVao = m.gpuVbo = m.gpuIbo = 0;
}

void GlDevice::ReleaseTexture(Texture& t) {
  // The same guard as for meshes; the cleared handle lets TextureOf upload again later.
  if (!instance_ || t.gpuContext != generation_ || !t.gpuHandle) return;
  glDeleteTextures(1, &t.gpuHandle);
  t.gpuHandle = 0;
}

}  // namespace zen::internal
