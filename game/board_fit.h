#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {
class Camera;
}

namespace kelbix {

// A rectangle of the view in pixels, x to the right and y downwards.
struct ScreenArea {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    bool contains(glm::dvec2 p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

// Shrinks the board just enough for a view: the largest uniform scale, up to the one the level
// asks for, at which every given point of the board shows inside an area of the screen.
class BoardFit {
public:
    // The camera's view and projection for a view of that size, taken once.
    BoardFit(const engine::Camera& camera, glm::vec2 view_px);

    // `points` are in the board's own space; the board stands at `position`, turned by
    // `rotation_deg` (scene convention), with its parent at the world origin. Points that
    // cannot show inside the area at any scale leave the preferred scale alone: shrinking the
    // board towards its origin cannot bring them in.
    double max_scale(const std::vector<glm::vec3>& points, glm::vec3 position, glm::vec3 rotation_deg,
                     const ScreenArea& area, double preferred) const;

private:
    glm::dmat4 clip_from_world_;
    glm::dvec2 view_px_;
};

}  // namespace kelbix
