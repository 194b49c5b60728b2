// GLSL sources of the renderer, written once for GLSL 3.30 core and GLSL ES 3.00 (the version
// line and precision are prepended for the context at hand).
#pragma once

namespace zen::internal::shaders {

extern const char* kLitVertex;
extern const char* kLitFragment;
extern const char* kShadowVertex;
extern const char* kShadowFragment;
extern const char* kEffectVertex;
extern const char* kEffectFragment;
extern const char* kParticleVertex;
extern const char* kParticleFragment;
extern const char* kFullscreenVertex;
extern const char* kPostFragment;
extern const char* kBrightFragment;
extern const char* kBlurFragment;
extern const char* kUiVertex;
extern const char* kUiFragment;

}  // namespace zen::internal::shaders
