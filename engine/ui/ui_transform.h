#pragma once

#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>

#include "engine/ui/draw_list.h"

namespace engine {

// Layout space to screen pixels: a per-axis scale then an offset. Only scaling about pivots is
// supported, so the map stays axis aligned and rectangles stay rectangles.
struct UiTransform {
    glm::vec2 scale{1.0f};
    glm::vec2 offset{0.0f};

    glm::vec2 apply(glm::vec2 p) const { return p * scale + offset; }
    Rect apply(const Rect& r) const {
        const glm::vec2 a = apply(glm::vec2{r.x, r.y});
        const glm::vec2 b = apply(glm::vec2{r.x + r.w, r.y + r.h});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // Scaling about `pivot` (layout space) applied first, then this transform.
    UiTransform then_scaled_about(glm::vec2 pivot, glm::vec2 k) const {
        return {scale * k, scale * (pivot - k * pivot) + offset};
    }
    // For lengths that have no direction: radii, border widths.
    float length_scale() const { return std::min(std::abs(scale.x), std::abs(scale.y)); }
};

}  // namespace engine
