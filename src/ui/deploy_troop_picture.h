// The portrait of a troop button: the soldier template rendered alone (outside the frame's render
// phase); the tinted placeholder stays when it cannot be drawn. Pictures not made yet are made one
// per frame after the first frame, so the game shows its first picture quickly; where frames are
// drawn only when asked for (headless), only in such a frame.
#pragma once

#include <string>

#include "platform/canvas/image.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

/// On a troop button.
class DeployTroopPicture : public zen::Behaviour {
 public:
  /// The soldier template ("Prefabs/Players/" + templateName).
  std::string templateName;
  zen::Ref<zen::Image> picture;
  /// Shown until the portrait replaces it.
  zen::Ref<zen::GameObject> placeholder;

  void Start() override;
  void Update() override;

 private:
  void Show(const zen::Sprite& s);
  static inline int64_t lastMadeFrame_ = -1;
};
