/*
 * A light node whose direction comes from its world transform.
 */
#include "engine/scene/directional_light.h"

#include <utility>

#include <glm/geometric.hpp>

namespace engine {

DirectionalLight::DirectionalLight(std::string name, float energy)
    : Node(std::move(name), NodeKind::DirectionalLight), energy_(energy) {}

glm::vec3 DirectionalLight::world_direction() const {
    // Column 2 of the transform is the node's z axis in world space, scale included.
    const glm::vec3 minus_z = -glm::vec3(world_transform()[2]);
    const float len = glm::length(minus_z);
    // A zero-scaled axis falls back to world −z.
    return len > 0.0f ? minus_z / len : glm::vec3(0.0f, 0.0f, -1.0f);
}

}  // namespace engine
