// RectMask: clips the drawing and the pointer hits of everything under its
// object to the object's on-screen bounds (a scroll view's viewport).
#pragma once

#include "engine/scene/component.h"

namespace engine {

class RectMask : public Component {};

}  // namespace engine
