// One troop button of the deploy bar: its ink for the level, its lock and the one-time notice that
// a new troop type has been unlocked.
#pragma once

#include "platform/canvas/image.h"
#include "platform/canvas/rect_transform.h"
#include "platform/canvas/text.h"
#include "platform/render/particle_system.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

class ItemInfo;

/// A troop button; the button at position i of the bar has `index` i.
class DeployButtonView : public zen::Behaviour {
 public:
  /// Prefix of the settings key that records the new-troop notice as shown.
  static constexpr const char* NOTIFICATION_SHOWN = "KEY_NOTIFICATION_SHOWN";

  /// Troop type of the button and its position in the bar.
  int index = 0;
  /// Highlight shown while selected; lock shown while the troop type is locked.
  zen::Ref<zen::GameObject> selected;
  zen::Ref<zen::GameObject> locked;
  /// How many units of this type the player may draw in one level.
  int maxInk = 10;
  /// Ink left in this level.
  int currentInk = 0;
  zen::Ref<zen::Text> maxInkText;
  /// Picture of the troop type.
  zen::Ref<zen::Image> image;
  zen::Ref<zen::RectTransform> unlockNotificationRect;
  zen::Ref<zen::ParticleSystem> unlockParticleSystem;

  /// Subscribes to the catalogue's selection and refills the button.
  void OnEnable() override;
  void OnDisable() override;

  /// Full ink, ink label, lock; the new-troop notice when this is the newest unlocked button.
  void Set(ItemInfo* info, bool notEnoughCurrency);
  /// The ink label shows currentInk.
  void UpdateInk();
  /// Lock and ink label by the troop's lock state (unchanged when notEnoughCurrency).
  void UpdateLocker(ItemInfo* info, bool notEnoughCurrency);
  /// The catalogue's selection event: Set with the same arguments.
  void OnSelectItem(ItemInfo* info, bool notEnoughCurrency);

  /// Settings key of the notice of this button.
  std::string NotificationKey() const;
};
