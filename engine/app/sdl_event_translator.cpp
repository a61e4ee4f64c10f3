/*
 * Turns SDL events into the engine's own input events, with positions in view pixels. SDL gives
 * mouse positions in window points and finger positions as fractions of the window, so the two
 * need different factors, both set by set_metrics(). That has to be called again after each size
 * change, or positions are scaled to the old size.
 */
#include "engine/app/sdl_event_translator.h"

namespace engine {

namespace {

MouseButton button_of(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        default:
            return MouseButton::Other;
    }
}

Key key_of(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_RETURN:
        // The keypad's Enter counts as the main one.
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_ESCAPE:
            return Key::Escape;
        default:
            return Key::Other;
    }
}

}  // namespace

void SdlEventTranslator::set_metrics(glm::ivec2 window_points, glm::ivec2 view_pixels) {
    view_ = glm::vec2(view_pixels);
    // A window of 540x960 points with a 1080x1920 drawable gives a scale of 2, so a click at (100,
    // 50) lands on pixel (200, 100). A window side of zero falls back to 1 instead of dividing by
    // zero.
    scale_ = {window_points.x > 0 ? view_.x / static_cast<float>(window_points.x) : 1.0f,
              window_points.y > 0 ? view_.y / static_cast<float>(window_points.y) : 1.0f};
}

// Appends one event and returns true, or leaves `out` alone and returns false. Fields a case does
// not set keep the defaults of PointerEvent.
bool SdlEventTranslator::translate(const SDL_Event& event, std::vector<PlatformEvent>& out) const {
    PointerEvent p;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can also report a touch as a mouse event. Those copies are dropped, here and in
            // the two cases below, or one tap would arrive as both a finger and a button.
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            p.kind = event.type == SDL_MOUSEBUTTONDOWN ? PointerKind::MouseButtonPress : PointerKind::MouseButtonRelease;
            p.button = button_of(event.button.button);
            p.position = glm::vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)) * scale_;
            out.emplace_back(p);
            return true;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            p.kind = PointerKind::MouseMotion;
            p.position = glm::vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)) * scale_;
            p.relative = glm::vec2(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)) * scale_;
            out.emplace_back(p);
            return true;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // relative.y > 0 scrolls away from the user, whatever the system's "natural" setting.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            p.kind = PointerKind::MouseWheel;
            p.position = glm::vec2(static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY)) * scale_;
            // Scroll amounts are not distances in the window, so `scale_` is not applied to them;
            // only the sign is evened out.
            p.relative = glm::vec2(event.wheel.preciseX, event.wheel.preciseY) * flip;
            out.emplace_back(p);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            p.kind = event.type == SDL_FINGERDOWN ? PointerKind::TouchPress
                     : event.type == SDL_FINGERUP ? PointerKind::TouchRelease
                                                  : PointerKind::TouchDrag;
            // Fractions from 0 to 1 become pixels: (0.5, 0.25) in a 1080x1920 view is (540, 480).
            p.position = glm::vec2(event.tfinger.x, event.tfinger.y) * view_;
            p.relative = glm::vec2(event.tfinger.dx, event.tfinger.dy) * view_;
            p.finger = static_cast<int>(event.tfinger.fingerId);
            out.emplace_back(p);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL repeats SDL_KEYDOWN while a key is held, and each repeat is passed on as another
            // press. Either Shift key sets the last flag.
            out.emplace_back(KeyEvent{key_of(event.key.keysym.sym), event.type == SDL_KEYDOWN,
                                      (event.key.keysym.mod & KMOD_SHIFT) != 0});
            return true;
        // Typed characters arrive here, apart from the key events: a letter key gives only
        // Key::Other above.
        case SDL_TEXTINPUT:
            out.emplace_back(std::in_place_type<TextEvent>, TextEvent{event.text.text});
            return true;
        default:
            return false;
    }
}

}  // namespace engine
