// Clips the drawing and the pointer hits of everything below its object to its rectangle
// (axis-aligned in screen space), as a scroll view's viewport does.
#pragma once

#include "platform/scene/component.h"

namespace zen {

class RectMask2D : public Behaviour {};

}  // namespace zen
