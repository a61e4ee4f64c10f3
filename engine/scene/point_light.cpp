/*
 * Builds a node tagged PointLight, the tag collect() relies on before casting.
 */
#include "engine/scene/point_light.h"

#include <utility>

namespace engine {

PointLight::PointLight(std::string name, float energy, float range)
    : Node(std::move(name), NodeKind::PointLight), energy_(energy), range_(range) {}

}  // namespace engine
