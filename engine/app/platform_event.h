#pragma once

#include <variant>

#include <glm/vec2.hpp>

#include "engine/input/events.h"

namespace engine {

// The view's size changed; pixels of the drawable.
struct ResizeEvent {
    glm::ivec2 size{0, 0};
};

// One input the platform delivers to a frame, in arrival order.
using PlatformEvent = std::variant<PointerEvent, KeyEvent, TextEvent, ResizeEvent>;

}  // namespace engine
