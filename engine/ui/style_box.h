#pragma once

#include <glm/vec4.hpp>

namespace engine {

// A flat panel look: fill, one corner radius for all four corners, one border width for all
// four sides. Radius 0 gives square corners, width 0 no border.
struct StyleBox {
    glm::vec4 fill{0.0f};
    float radius = 0.0f;
    glm::vec4 border{0.0f};
    float border_width = 0.0f;
};

}  // namespace engine
