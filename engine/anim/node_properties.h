#pragma once

#include <glm/vec3.hpp>

#include "engine/anim/property.h"
#include "engine/scene/node.h"

namespace engine {

// A node's transform values as animatable properties, tied to the node's lifetime.
Property<glm::vec3> node_position(Node& node);
// The node's origin in world space: a path fixed in the world, whatever its parents do.
Property<glm::vec3> node_world_position(Node& node);
Property<glm::vec3> node_rotation(Node& node);  // degrees
Property<glm::vec3> node_scale(Node& node);

}  // namespace engine
