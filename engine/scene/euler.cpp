#include "engine/scene/euler.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

namespace engine {

glm::mat3 rotation_from_degrees(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const float sx = std::sin(r.x), cx = std::cos(r.x);
    const float sy = std::sin(r.y), cy = std::cos(r.y);
    const float sz = std::sin(r.z), cz = std::cos(r.z);
    // Ry · Rx · Rz written out, column by column.
    return glm::mat3(cy * cz + sy * sx * sz, cx * sz, -sy * cz + cy * sx * sz,
                     -cy * sz + sy * sx * cz, cx * cz, sy * sz + cy * sx * cz,
                     sy * cx, -sx, cy * cx);
}

glm::vec3 degrees_from_rotation(const glm::mat3& m) {
    // m[2] = (sy·cx, −sx, cy·cx); m[0].y = cx·sz, m[1].y = cx·cz.
    const float x = std::asin(std::clamp(-m[2].y, -1.0f, 1.0f));
    float y = 0.0f;
    float z = 0.0f;
    if (std::cos(x) > 1e-6f) {
        y = std::atan2(m[2].x, m[2].z);
        z = std::atan2(m[0].y, m[1].y);
    } else {
        // Gimbal lock: only y + z (or y − z) is defined; keep z at 0.
        y = std::atan2(-m[0].z, m[0].x);
    }
    return glm::degrees(glm::vec3(x, y, z));
}

}  // namespace engine
