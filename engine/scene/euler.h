#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace engine {

// The scene's rotation convention: angles (x, y, z) in degrees, applied about z, then x, then
// y, each about the parent's axes, i.e. the matrix Ry · Rx · Rz.
glm::mat3 rotation_from_degrees(glm::vec3 degrees);

// The angles that rotation_from_degrees() maps to `rotation` (an orthonormal matrix without
// reflection); x lies in [-90, 90]. Looking straight up or down, the roll is folded into y.
glm::vec3 degrees_from_rotation(const glm::mat3& rotation);

}  // namespace engine
