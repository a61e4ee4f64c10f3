#pragma once

#include <vector>

#include <SDL.h>
#include <glm/vec2.hpp>

#include "engine/app/platform_event.h"

namespace engine {

// Turns SDL's input events into engine events in view pixels. Mouse coordinates arrive in
// window points and are scaled to drawable pixels; touch coordinates arrive as 0..1 of the
// window and are scaled by the view size.
class SdlEventTranslator {
public:
    void set_metrics(glm::ivec2 window_points, glm::ivec2 view_pixels);

    // Appends the engine event for `event` to `out`. False, adding nothing, for events that are
    // not input and for the mouse events SDL makes up from touches (the touch itself is delivered).
    bool translate(const SDL_Event& event, std::vector<PlatformEvent>& out) const;

private:
    glm::vec2 scale_{1.0f, 1.0f};  // pixels per point
    glm::vec2 view_{1.0f, 1.0f};
};

}  // namespace engine
