#include "game/board_fit.h"

#include <algorithm>

#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/camera.h"
#include "engine/scene/euler.h"

namespace kelbix {

namespace {

// Points closer to the camera than this are treated as out of the view.
constexpr double MIN_CLIP_W = 0.05;
// The scale found puts the outermost point exactly on the area's edge; a hair less keeps it
// inside after the projection's float rounding.
constexpr double EDGE_SAFETY = 1.0 - 1e-4;

}  // namespace

BoardFit::BoardFit(const engine::Camera& camera, glm::vec2 view_px)
    : clip_from_world_(glm::dmat4(camera.projection_for_viewport(view_px)) * glm::dmat4(camera.view_matrix())),
      view_px_(view_px) {}

double BoardFit::max_scale(const std::vector<glm::vec3>& points, glm::vec3 position, glm::vec3 rotation_deg,
                           const ScreenArea& area, double preferred) const {
    if (!(view_px_.x > 0.0) || !(view_px_.y > 0.0)) return preferred;
    // The area's edges in normalised device coordinates (y up).
    const double x_lo = area.left / view_px_.x * 2.0 - 1.0;
    const double x_hi = area.right / view_px_.x * 2.0 - 1.0;
    const double y_hi = 1.0 - area.top / view_px_.y * 2.0;
    const double y_lo = 1.0 - area.bottom / view_px_.y * 2.0;
    // Each edge as a half-space u · clip <= 0 (with clip.w > 0 the division by w keeps the side).
    const glm::dvec4 edges[] = {
        {1.0, 0.0, 0.0, -x_hi}, {-1.0, 0.0, 0.0, x_lo}, {0.0, 1.0, 0.0, -y_hi}, {0.0, -1.0, 0.0, y_lo}};

    const glm::dmat3 rotation(engine::rotation_from_degrees(rotation_deg));
    const glm::dvec4 origin = clip_from_world_ * glm::dvec4(glm::dvec3(position), 1.0);
    if (origin.w <= MIN_CLIP_W) return preferred;

    double scale = preferred;
    for (const glm::vec3& p : points) {
        // The point's clip position is origin + s * along for a board scale s.
        const glm::dvec4 along = clip_from_world_ * glm::dvec4(rotation * glm::dvec3(p), 0.0);
        if (along.w < 0.0) scale = std::min(scale, (MIN_CLIP_W - origin.w) / along.w * EDGE_SAFETY);
        for (const glm::dvec4& u : edges) {
            const double at_origin = glm::dot(u, origin);
            const double rate = glm::dot(u, along);
            if (at_origin > 0.0 || rate <= 0.0) continue;
            const double limit = -at_origin / rate;
            if (limit < scale) scale = limit * EDGE_SAFETY;
        }
    }
    return std::max(scale, 0.0);
}

}  // namespace kelbix
