#pragma once

#include <string>

#include <glm/vec2.hpp>

namespace engine {

enum class PointerKind {
    TouchPress,
    TouchRelease,
    TouchDrag,
    MouseButtonPress,
    MouseButtonRelease,
    MouseMotion,
    MouseWheel,
};

enum class MouseButton { None, Left, Right, Middle, Other };

// Positions and motions in view pixels, x to the right and y downwards.
struct PointerEvent {
    PointerKind kind = PointerKind::MouseMotion;
    glm::vec2 position{0.0f};
    glm::vec2 relative{0.0f};
    MouseButton button = MouseButton::None;
    int finger = 0;

    bool is_press() const { return kind == PointerKind::TouchPress || kind == PointerKind::MouseButtonPress; }
    bool is_release() const {
        return kind == PointerKind::TouchRelease || kind == PointerKind::MouseButtonRelease;
    }
};

// What the platform can tell about the pointer at any moment.
struct InputState {
    bool left_button_held = false;
    glm::vec2 mouse_position{0.0f};
};

enum class Key { Backspace, Delete, Left, Right, Home, End, Enter, Tab, Escape, Other };

struct KeyEvent {
    Key key = Key::Other;
    bool pressed = true;  // false for the release
    bool shift = false;   // Shift+Tab walks the focus backwards
};

// Text typed or composed (UTF-8), as the platform's text input delivers it.
struct TextEvent {
    std::string utf8;
};

}  // namespace engine
