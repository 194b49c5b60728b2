/*
 * Holds the GLSL text for every pass as plain strings without a version line, which has to be put
 * in front before compiling. The shadow pair writes only depth, and the lit shader compares
 * against such a map; the bright and blur shaders make the kind of image the post shader adds as
 * bloom. Attribute slots and uniform names form a contract with the C++ side: a renamed uniform
 * still compiles, but its lookup returns -1 and GL silently ignores values set there.
 */
#include "platform/render/internal/shaders.h"

namespace zen::internal::shaders {

// Mesh instances: the model matrix arrives per instance (attributes 4..7).
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorld;
out vec4 vShadow;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  // M = R S: (M^-1)^T n = R S^-1 n = M S^-2 n, so dividing by the squared column lengths fixes
  // normals under non-uniform scale without an inverse per vertex.
  vec3 s2 = vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz));
  vNormal = mat3(m) * (aNormal / max(s2, vec3(1e-8)));
  vColor = aColor;
  vUv = aUv;
  vWorld = w.xyz;
  vShadow = uLightViewProj * w;
  gl_Position = uViewProj * w;
}
)";

// Shadows need flags 2 and 16 together, hence the test against 18. Points outside the shadow map
// count as lit; inside, nine comparisons spaced 1.5 texels apart are averaged for a soft edge. The
// shadow reduces only the direct term: at strength 0.6 a fully shadowed point keeps 40% of it, and
// the ambient light is untouched. The wrap reaches zero at ndl = -0.15 instead of 0. uLightDir is
// used without normalising, so it must arrive with unit length. Emission and fog apply to unlit
// surfaces too.
const char* kLitFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
in vec4 vShadow;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDir;      // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform int uFlags;          // 1 unlit, 2 receives shadows, 4 cutout, 8 vertex colours, 16 shadow map on, 32 fog
uniform float uCutoff;
uniform vec3 uCameraPos;
uniform vec2 uFogRange;
uniform vec3 uFogColor;
layout(location = 0) out vec4 oColor;

float ShadowAt(vec3 n) {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Surfaces turned away from the light need more bias.
  float slope = 1.0 - clamp(dot(n, uLightDir), 0.0, 1.0);
  p.z -= 0.0008 + 0.002 * slope;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.5, p.z));
  return sum / 9.0;
}

void main() {
  vec4 base = uColor * texture(uTex, vec2(vUv.x, 1.0 - vUv.y));
  if ((uFlags & 8) != 0) base *= vColor;
  if ((uFlags & 4) != 0 && base.a < uCutoff) discard;
  vec3 col;
  if ((uFlags & 1) != 0) {
    col = base.rgb;
  } else {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = dot(n, uLightDir);
    // A little wrap keeps the dark side from going flat black: the soft toy-like look.
    float diff = clamp((ndl + 0.15) / 1.15, 0.0, 1.0);
    float sh = 1.0;
    if ((uFlags & 18) == 18) sh = ShadowAt(n);
    float lit = diff * (1.0 - uShadowStrength * (1.0 - sh));
    vec3 amb = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    col = base.rgb * (amb + uLightColor * lit);
  }
  col += uEmission;
  if ((uFlags & 32) != 0) {
    float f = clamp((distance(vWorld, uCameraPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
    col = mix(col, uFogColor, f);
  }
  oColor = vec4(col, base.a);
}
)";

// Uses the same slots as the lit vertex shader (0 for position, 4..7 for the matrix), so one mesh
// VAO and one instance buffer serve both passes.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

// Empty because the depth is written by the fixed pipeline. There is no alpha test, so whatever is
// drawn with it leaves depth over its whole triangles.
const char* kShadowFragment = R"(
void main() {}
)";

// Lines and trails: ribbons built on the CPU, already in world space.
const char* kEffectVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
void main() {
  vColor = aColor;
  vUv = aUv;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The texture is sampled unconditionally, so one must be bound even for plain lines; a white one
// leaves the colour as it is. Unlike in the lit shader, v is not flipped.
const char* kEffectFragment = R"(
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uTint;
layout(location = 0) out vec4 oColor;
void main() { oColor = vColor * uTint * texture(uTex, vUv); }
)";

// Billboards: a unit quad per particle, spread along the camera's right and up.
const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec4 vColor;
out vec2 vCorner;
void main() {
  vec3 p = iCenterSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iCenterSize.w;
  vColor = iColor;
  vCorner = aCorner;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Corners are expected in -0.5..0.5, which gives texture coordinates 0..1. Without a texture the
// quad becomes a round soft dot: r is 1 at the middle of each side, alpha is full up to r = 0.55,
// half at 0.775 and zero from 1 on, so the quad's corners vanish. Nearly invisible fragments are
// dropped before blending.
const char* kParticleFragment = R"(
in vec4 vColor;
in vec2 vCorner;
uniform sampler2D uTex;
uniform int uHasTex;
uniform vec4 uTint;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 c = vColor * uTint;
  if (uHasTex != 0) {
    c *= texture(uTex, vCorner + 0.5);
  } else {
    float r = length(vCorner) * 2.0;
    c.a *= 1.0 - smoothstep(0.55, 1.0, r);
  }
  if (c.a <= 0.002) discard;
  oColor = c;
}
)";

// One triangle covering the screen, from the vertex index alone.
const char* kFullscreenVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kPostFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomIntensity;
uniform vec3 uMul;          // exposure, white balance and colour filter together
uniform float uContrast;
uniform float uSaturation;
uniform float uVignette;
uniform vec3 uVignetteColor;
uniform float uAspect;
layout(location = 0) out vec4 oColor;
void main() {
  vec3 c = texture(uScene, vUv).rgb;
  if (uBloomIntensity > 0.0) c += texture(uBloom, vUv).rgb * uBloomIntensity;
  c *= uMul;
  c = (c - 0.5) * (1.0 + uContrast) + 0.5;
  float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(l), c, 1.0 + uSaturation);
  if (uVignette > 0.0) {
    vec2 d = (vUv - 0.5) * vec2(uAspect, 1.0);
    float v = smoothstep(0.35, 0.95, length(d) * 1.25);
    c = mix(c, uVignetteColor, v * uVignette);
  }
  oColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// Brightness is the largest channel, so a pure blue counts as much as white. Scaling by k avoids a
// hard cut: with a threshold of 0.8, a value of 0.9 gets k = 0.5 and comes out as 0.45. The lower
// bound on the divisor covers a threshold of 1.
const char* kBrightFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform float uThreshold;
layout(location = 0) out vec4 oColor;
void main() {
  vec3 c = texture(uScene, vUv).rgb;
  float b = max(c.r, max(c.g, c.b));
  float k = clamp((b - uThreshold) / max(1.0 - uThreshold, 1e-3), 0.0, 1.0);
  oColor = vec4(c * k, 1.0);
}
)";

// Blurs along one direction per run, given by uStep, so a full blur takes a horizontal and a
// vertical run. With uStep at one texel the offsets fall between texels, and linear filtering lets
// five fetches cover nine of them; the source must therefore be filtered linearly. The weights add
// up to 1, which keeps the brightness.
const char* kBlurFragment = R"(
in vec2 vUv;
uniform sampler2D uSrc;
uniform vec2 uStep;
layout(location = 0) out vec4 oColor;
void main() {
  vec3 c = texture(uSrc, vUv).rgb * 0.2270270;
  c += (texture(uSrc, vUv + uStep * 1.3846154).rgb + texture(uSrc, vUv - uStep * 1.3846154).rgb) * 0.3162162;
  c += (texture(uSrc, vUv + uStep * 3.2307692).rgb + texture(uSrc, vUv - uStep * 3.2307692).rgb) * 0.0702703;
  oColor = vec4(c, 1.0);
}
)";

// UI quads in drawable pixels (origin top-left); the shape is cut in the fragment shader.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aLocalSize;  // position inside the quad (pixels), quad size
layout(location = 4) in vec4 aShape;      // shape, radius, fill kind, fill amount
layout(location = 5) in float aFillOrigin;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vLocalSize;
flat out vec4 vShape;
flat out float vFillOrigin;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocalSize = aLocalSize;
  vShape = aShape;
  vFillOrigin = aFillOrigin;
  vec2 ndc = aPos / uScreen * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// Shape 1 is a rounded rectangle, 2 an ellipse, and 3 takes coverage from the texture's red
// channel. Shape edges use a distance in pixels, so alpha is 0.5 on the outline and fades over
// about one pixel. The radius is capped at half the shorter side: a 100 x 20 quad asked for 30
// gets 10. Fill 1 runs horizontally, 2 vertically and 3 clockwise from the top, ignoring the
// origin. With amount 0.25, fill 2 keeps the bottom quarter, or the top quarter when the origin is
// 1.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vLocalSize;
flat in vec4 vShape;
flat in float vFillOrigin;
uniform sampler2D uTex;
uniform int uHasTex;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 c = vColor;
  int shape = int(vShape.x + 0.5);
  if (uHasTex != 0) {
    vec4 t = texture(uTex, vUv);
    if (shape == 3) c.a *= t.r; else c *= t;
  }
  vec2 local = vLocalSize.xy;
  vec2 size = max(vLocalSize.zw, vec2(1e-3));
  vec2 half_ = size * 0.5;
  vec2 q = local - half_;
  if (shape == 1) {
    float r = min(vShape.y, min(half_.x, half_.y));
    vec2 d = abs(q) - (half_ - vec2(r));
    float dist = length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - r;
    c.a *= clamp(0.5 - dist, 0.0, 1.0);
  } else if (shape == 2) {
    vec2 e = q / half_;
    float dist = (length(e) - 1.0) * min(half_.x, half_.y);
    c.a *= clamp(0.5 - dist, 0.0, 1.0);
  }
  int fill = int(vShape.z + 0.5);
  float amount = vShape.w;
  bool origin1 = vFillOrigin > 0.5;
  if (fill == 1) {
    float f = local.x / size.x;
    if (origin1 ? (f < 1.0 - amount) : (f > amount)) discard;
  } else if (fill == 2) {
    float fromBottom = 1.0 - local.y / size.y;
    if (origin1 ? (1.0 - fromBottom > amount) : (fromBottom > amount)) discard;
  } else if (fill == 3) {
    float a = atan(q.x, -q.y);  // 0 at the top, growing clockwise (y points down)
    if (a < 0.0) a += 6.28318531;
    if (a / 6.28318531 > amount) discard;
  }
  if (c.a <= 0.0) discard;
  oColor = c;
}
)";

}  // namespace zen::internal::shaders
