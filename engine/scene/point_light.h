#pragma once

#include <string>

#include "engine/scene/node.h"

namespace engine {

// Light from the node's origin, fading out at `range`.
class PointLight : public Node {
public:
    explicit PointLight(std::string name = {}, float energy = 1.0f, float range = 5.0f);

    float energy() const { return energy_; }
    void set_energy(float energy) { energy_ = energy; }
    float range() const { return range_; }
    void set_range(float range) { range_ = range; }

private:
    float energy_;
    float range_;
};

}  // namespace engine
