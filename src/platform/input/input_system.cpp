/*
 * Clears the shared input state for each new world, then rolls it every frame.
 */
#include "platform/input/input_system.h"

#include "platform/input/input.h"
#include "platform/input/internal/input_state.h"

namespace zen {

InputSystem::InputSystem() { Input::Reset(); }

void InputSystem::FrameBegin() { internal::RollInput(); }

}  // namespace zen
