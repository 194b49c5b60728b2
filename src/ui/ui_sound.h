// The icons of the sound and music switches of the menu.
#pragma once

#include "platform/canvas/image.h"
#include "platform/scene/component.h"

/// Static operations act on Instance and do nothing without one.
class UISound : public zen::Behaviour {
 public:
  static inline zen::Ref<UISound> Instance;
  zen::Sprite soundOnSprite, soundOffSprite;
  zen::Ref<zen::Image> soundImage;
  /// A second icon slot; nothing writes it.
  zen::Ref<zen::Image> soundImage2;
  zen::Sprite musicOnSprite, musicOffSprite;
  zen::Ref<zen::Image> musicImage;

  /// Takes Instance if empty.
  void Awake() override;
  void OnDestroy() override;
  static void UpdateSoundIcon(bool isSound);
  static void UpdateMusicIcon(bool isMusic);
};
