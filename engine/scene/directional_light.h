#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/scene/node.h"

namespace engine {

// Parallel light travelling along the node's own −z.
class DirectionalLight : public Node {
public:
    explicit DirectionalLight(std::string name = {}, float energy = 1.0f);

    float energy() const { return energy_; }
    void set_energy(float energy) { energy_ = energy; }
    // The way the light travels in world space, unit length.
    glm::vec3 world_direction() const;

private:
    float energy_;
};

}  // namespace engine
