// Pictures of the troop types for the deploy bar: a soldier template drawn alone into the current
// window by a temporary camera, read back, matted against two backgrounds for a clean alpha edge,
// cropped to a square and turned into a sprite. Works in headless runs (offscreen window).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/texture.h"

class TroopSpriteRenderer {
 public:
  /// Side of the square sprite texture, in pixels.
  static constexpr int SPRITE_SIZE = 160;

  /// The picture of a troop type, dressed for the player's side, made on first request and kept
  /// for the run. An empty sprite (no texture) with a log line when there is no window to draw
  /// into or no such template. Call it outside the frame's render phase (e.g. from Start).
  static zen::Sprite Render(std::string_view templateName);
  /// Forgets the cached pictures (tests, after a change of window).
  static void ClearCache();
  /// Whether the picture of this troop has been made already (a cheap lookup).
  static bool IsCached(std::string_view templateName);

  /// Draws one frame seen by `camera` alone (other cameras, post-processing and the UI left out,
  /// nothing presented) and reads it back as RGB rows top to bottom. False when nothing can be
  /// drawn (no window or GL context).
  static bool DrawAlone(zen::Camera& camera, int& width, int& height, std::vector<uint8_t>& rgb);
};

/// The deploy-bar picture of a troop template (TroopSpriteRenderer::Render).
zen::Sprite RenderTroopSprite(std::string_view templateName);
