// PlayerPitchforkView: marks a pitchfork bearer. The pitchfork is an ordinary weapon on the
// holder; the bearer's behaviour comes from its approach loop and the weapon's trigger.
#pragma once

#include "platform/scene/component.h"

/// On the unit's root object.
class PlayerPitchforkView : public zen::Behaviour {};
