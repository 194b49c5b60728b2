/*
 * Makes a sprite with a clean alpha edge from a soldier template and keeps it by template name.
 * Render clones the character into a remote studio spot, aims a temporary camera at it and calls
 * DrawAlone twice, on black and on white. It then removes the temporary objects, works out colour
 * and alpha from the two pictures, and caches the result. Both steps need a current window and
 * world.
 */
#include "battle/troop_sprite_renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "battle/soldier_animations.h"
#include "battle/soldier_builder.h"
#include "battle/soldier_look.h"
#include "platform/anim/animator.h"
#include "platform/render/light.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/world.h"

using zen::Color;
using zen::GameObject;
using zen::Quat;
using zen::Vec3;

namespace {

// The transparent comparator lets a string_view be looked up without building a string first.
std::map<std::string, zen::Sprite, std::less<>>& Cache() {
  static std::map<std::string, zen::Sprite, std::less<>> c;
  return c;
}

// Far from any battlefield, so nothing of the scene stands in the picture.
const Vec3 kStudio{0, -500, 0};

}  // namespace

bool TroopSpriteRenderer::DrawAlone(zen::Camera& camera, int& width, int& height, std::vector<uint8_t>& rgb) {
  zen::Window* win = zen::Window::current();
  zen::World* world = zen::World::Current();
  if (!win || !world) return false;
  zen::Renderer* renderer = zen::Renderer::ForCurrentWorld();
  if (!renderer) return false;

  // Only components enabled now are noted, so the restoring loop doesn't switch on something that
  // was off before. No return may come between the two loops, or the scene would stay without its
  // cameras.
  std::vector<zen::Component*> silenced;
  for (zen::Camera* c : world->FindObjectsOfType<zen::Camera>())
    if (c != &camera && c->enabled()) silenced.push_back(c);
  for (zen::PostProcessVolume* v : world->FindObjectsOfType<zen::PostProcessVolume>())
    if (v->enabled()) silenced.push_back(v);
  for (zen::Component* c : silenced) c->SetEnabled(false);

  const bool present = renderer->autoPresent;
  // A frame asked for by someone else this frame (a screenshot) must still be drawn, and one
  // nobody asked for is not drawn because of the picture.
  const bool asked = renderer->willDrawFrame();
  renderer->autoPresent = false;  // the picture never reaches the player's screen
  renderer->RequestFrame();
  renderer->Render();
  renderer->autoPresent = present;
  if (asked) renderer->RequestFrame();
  for (zen::Component* c : silenced) c->SetEnabled(true);
  return zen::ScreenCapture::CaptureRGB(width, height, rgb);
}

zen::Sprite TroopSpriteRenderer::Render(std::string_view templateName) {
  if (auto it = Cache().find(templateName); it != Cache().end()) return it->second;
  const std::string name(templateName);
  if (!zen::Window::current() || !zen::World::Current()) {
    zen::Log::Warningf("RenderTroopSprite '%s': no window to draw into", name.c_str());
    return {};
  }
  GameObject* tmpl = zen::Resources::Load(SoldierBuilder::PathOf(name));
  SoldierLook* tmplLook = tmpl ? tmpl->GetComponentInChildren<SoldierLook>(true) : nullptr;
  if (!tmplLook) {
    zen::Log::Warningf("RenderTroopSprite '%s': no soldier template of that name", name.c_str());
    return {};
  }
  zen::World& world = zen::World::Get();

  // Only the animated character is cloned: no physics, navigation or ragdoll take part.
  GameObject* model = world.Instantiate(tmplLook->gameObject(), kStudio, Quat::Euler(0, 200, 0));
  SoldierLook* look = model->GetComponent<SoldierLook>();
  look->ApplySide(true);
  float scale = 1;
  if (const TroopDef* def = TroopRosterData::Get().Find(name)) scale = def->scale;
  if (zen::Animator* anim = look->anim.get()) {
    anim->Play(SoldierAnimations::IDLE_STATE, 0.3f);
    anim->Advance(0);
  }

  GameObject* rig = GameObject::Create("TroopSpriteCamera");
  // Aim point and camera offset both grow with scale, so large and small troops fill the picture
  // alike. At scale 1 the target is at y = -498.44 and the camera 0.6 above it and 5.2 back, about
  // 5.23 away.
  const Vec3 target = kStudio + Vec3{0, 1.56f * scale, 0};
  rig->transform().SetPosition(target + Vec3{0, 0.6f, -5.2f} * scale);
  rig->transform().LookAt(target);
  auto* camera = rig->AddComponent<zen::Camera>();
  camera->SetDepth(1e6f);
  camera->SetNearClipPlane(0.5f);
  camera->SetFarClipPlane(40);
  // The square is the window's width (portrait) or height; it frames the head and chest, where
  // the troop types differ.
  const float w = float(std::max(1, camera->pixelWidth())), h = float(std::max(1, camera->pixelHeight()));
  const float squareHalf = 0.86f * scale;
  const float dist = Distance(rig->transform().position(), target);
  // The field of view is vertical, so in portrait it is widened until the square fits the width.
  // At scale 1 a 1080 x 1920 window gives 0.86 * 1920 / 1080 = 1.53 and about 32.6 degrees; a
  // landscape window gives about 18.7. Scale cancels out in the division by dist.
  const float halfHeight = h > w ? squareHalf * h / w : squareHalf;
  camera->SetFieldOfView(2 * std::atan(halfHeight / dist) * 57.29578f);
  GameObject* sun = nullptr;
  if (!zen::Light::main()) {
    sun = GameObject::Create("TroopSpriteSun");
    sun->transform().SetRotation(Quat::Euler(45, -30, 0));
    sun->AddComponent<zen::Light>()->shadows = false;
  }

  // Two pictures, on black and on white: where they differ the background shows through.
  int ww = 0, hh = 0, w2 = 0, h2 = 0;
  std::vector<uint8_t> onBlack, onWhite;
  camera->SetBackgroundColor(Color::Black());
  bool ok = DrawAlone(*camera, ww, hh, onBlack);
  camera->SetBackgroundColor(Color::White());
  // The sizes must agree because one pixel index is used for both pictures below.
  ok = ok && DrawAlone(*camera, w2, h2, onWhite) && ww == w2 && hh == h2 && ww > 0 && hh > 0;

  // Cleaned up before ok is tested, so a failed drawing leaves no clone, camera or light in the
  // scene.
  world.DestroyImmediate(model);
  world.DestroyImmediate(rig);
  if (sun) world.DestroyImmediate(sun);
  if (!ok) {
    zen::Log::Warningf("RenderTroopSprite '%s': the picture could not be drawn", name.c_str());
    return {};
  }

  // Centre square, box-filtered down to the sprite size, alpha from the two backgrounds.
  const int side = std::min(ww, hh);
  const int x0 = (ww - side) / 2, y0 = (hh - side) / 2;
  const int n = SPRITE_SIZE;
  std::vector<uint8_t> rgba(size_t(n) * n * 4);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Source pixels covered by one sprite pixel, in whole numbers. With side 1080, column 0
      // takes 0 to 5 and column 1 takes 6 to 12, so no pixel is skipped or counted twice. When
      // side is below 160 the max keeps at least one pixel in the box, so count is never zero.
      const int sx0 = x0 + x * side / n, sx1 = std::max(sx0 + 1, x0 + (x + 1) * side / n);
      const int sy0 = y0 + y * side / n, sy1 = std::max(sy0 + 1, y0 + (y + 1) * side / n);
      float premul[3] = {0, 0, 0}, alpha = 0;
      int count = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx, ++count) {
          const size_t i = (size_t(sy) * ww + sx) * 3;
          float diff = 0;
          for (int c = 0; c < 3; ++c) diff += float(onWhite[i + c]) - float(onBlack[i + c]);
          // An opaque pixel looks the same on both backgrounds (alpha 1), an empty one differs by
          // the full 765 over three channels (alpha 0). With 100 on black and 228 on white in each
          // channel, diff is 384 and alpha about 0.5. The clamp absorbs small differences the
          // wrong way.
          const float a = std::clamp(1 - diff / (3 * 255.f), 0.f, 1.f);
          alpha += a;
          for (int c = 0; c < 3; ++c)
            premul[c] += float(onBlack[i + c]) / 255.f;  // on black = colour * alpha
        }
      alpha /= float(count);
      uint8_t* o = &rgba[(size_t(y) * n + x) * 4];
      for (int c = 0; c < 3; ++c) {
        // Colour is divided by alpha only after averaging, so empty pixels in the box don't darken
        // the edge: a mean of 0.2 at alpha 0.5 gives 0.4. Nearly empty boxes become black instead
        // of dividing by almost zero.
        const float v = alpha > 1e-3f ? premul[c] / float(count) / alpha : 0;
        o[c] = uint8_t(std::clamp(v, 0.f, 1.f) * 255 + 0.5f);
      }
      o[3] = uint8_t(alpha * 255 + 0.5f);
    }
  }
  zen::Sprite sprite;
  sprite.texture = zen::Texture::Create(n, n, zen::TextureFormat::RGBA8, rgba.data(), true);
  // Only finished pictures are stored; after a failure the next call tries again.
  Cache().emplace(name, sprite);
  return sprite;
}

void TroopSpriteRenderer::ClearCache() { Cache().clear(); }

bool TroopSpriteRenderer::IsCached(std::string_view templateName) {
  return Cache().find(templateName) != Cache().end();
}

zen::Sprite RenderTroopSprite(std::string_view templateName) {
  return TroopSpriteRenderer::Render(templateName);
}
