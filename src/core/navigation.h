// Scene loading behind a fade, and the game's back action. The screen fades to an opaque panel,
// the scene loads, and the panel fades away again in the new scene; for that last step the
// navigation sits on an object that survives scene loads.
#pragma once

#include "platform/canvas/canvas.h"
#include "platform/canvas/image.h"
#include "platform/scene/component.h"
#include "platform/scene/messages.h"

/// Scene navigation and the back action.
class Navigation : public zen::Behaviour {
 public:
  /// The navigation in use; taken at creation while empty (or its holder was destroyed).
  static inline zen::Ref<Navigation> Instance;

  /// Overlay canvas holding the fade panel.
  zen::Ref<zen::Canvas> canvas;
  /// Full-screen panel whose alpha fades.
  zen::Ref<zen::Image> panel;
  /// Duration of each fade, seconds.
  float loadingTime = 0.6f;
  /// A scene load is under way; further requests are ignored.
  bool isLoading = false;
  /// Fade the panel out by itself when a scene has loaded.
  bool autoHideLoadingPanel = true;

  static void RegisterMessages(zen::MessageTable& t) { t.Add("OnSceneLoaded", &Navigation::OnSceneLoaded); }

  void Awake() override;
  /// Reads the back action (Escape, the device back key) and runs Back.
  void Update() override;

  /// Loads scene `level`, behind the fade when `isToAnimate` (after `delay` more seconds).
  /// Ignored while a load is under way.
  void LoadScene(int level, bool isToAnimate, float delay);
  /// Fades the panel out (EndLoadingScene).
  void EndLoad();
  /// Closes the open popup, leaves the shop, or asks whether to quit.
  void Back();

  zen::Routine StartLoadingScene(int level, float delay);
  zen::Routine EndLoadingScene();
  /// The engine's notice to surviving objects after a scene load.
  void OnSceneLoaded();

 private:
  void LoadNow(int level);
};
