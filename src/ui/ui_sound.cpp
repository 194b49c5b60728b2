/*
 * The first component to wake becomes the shared Instance through which the static calls swap icon
 * sprites; only that same component clears it on destruction.
 */
#include "ui/ui_sound.h"

void UISound::Awake() {
  if (!Instance) Instance = this;
}

void UISound::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void UISound::UpdateSoundIcon(bool isSound) {
  UISound* s = Instance.get();
  if (s && s->soundImage) s->soundImage->sprite = isSound ? s->soundOnSprite : s->soundOffSprite;
}

void UISound::UpdateMusicIcon(bool isMusic) {
  UISound* s = Instance.get();
  if (s && s->musicImage) s->musicImage->sprite = isMusic ? s->musicOnSprite : s->musicOffSprite;
}
