// The house video that the desktop ad adapter plays in place of an ad: a few seconds of the game's
// own full-screen trailer drawn by the engine, with a countdown to the reward and a close button
// that ends it early (and earns nothing).
#pragma once

#include <functional>

#include "platform/canvas/text.h"
#include "platform/scene/component.h"

/// Drives one showing; the overlay destroys itself when it ends.
class HouseVideo : public zen::Behaviour {
 public:
  /// Seconds of one showing.
  static constexpr float LENGTH = 5.f;
  /// The showing on screen now, if any.
  static inline zen::Ref<HouseVideo> Current;

  /// Lets the desktop ad adapter play the house video in the current scene.
  static void Install();
  /// Builds the overlay and starts it; `done(true)` when it played to its end.
  static HouseVideo* Play(std::function<void(bool)> done);

  void Update() override;
  /// The close button: ends now without a reward.
  void Close();
  float secondsLeft() const { return LENGTH - elapsed_ > 0 ? LENGTH - elapsed_ : 0; }

  zen::Ref<zen::Text> countdown;
  /// Moving parts of the trailer.
  std::vector<zen::Ref<zen::GameObject>> soldiers, foes;
  zen::Ref<zen::GameObject> title, caption, closeButton;

 private:
  void Finish(bool completed);
  std::function<void(bool)> done_;
  float elapsed_ = 0;
  bool finished_ = false;
};
