// The root component of every environment template: its post-processing look.
#pragma once

#include <memory>

#include "platform/render/post_process_volume.h"
#include "platform/scene/component.h"

/// On the root of an environment template.
class EnvironmentView : public zen::Behaviour {
 public:
  /// The environment's grading.
  std::shared_ptr<zen::PostProcessProfile> profile;
  /// Puts `profile` on the environment controller's volume.
  void OnEnable() override;
};
