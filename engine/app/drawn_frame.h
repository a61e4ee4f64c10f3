#pragma once

#include <glm/vec2.hpp>

#include "engine/render/frame.h"
#include "engine/ui/draw_list.h"

namespace engine {

// A copy of the frame last put on the screen, so that a frame that would draw the same pixels
// again is skipped. Values compare exactly and images by identity: any change at all redraws.
class DrawnFrame {
public:
    // Whether drawing `scene` and `ui` at `size` would repeat what is on the screen.
    bool same(const Frame3D& scene, const DrawList& ui, glm::ivec2 size) const;
    void remember(const Frame3D& scene, const DrawList& ui, glm::ivec2 size);
    // Forgets the frame: the next one is drawn whatever it holds (the window lost its pixels).
    void forget() { valid_ = false; }

private:
    bool valid_ = false;
    glm::ivec2 size_{0, 0};
    Frame3D scene_;
    DrawList ui_;
};

}  // namespace engine
