/*
 * Describes box, cylinder and quad meshes by kind and dimensions, and builds the scene node that
 * holds such a shape with its material. No vertices are made here.
 */
#include "engine/scene/mesh_instance.h"

#include <utility>

namespace engine {

MeshShape box_shape(glm::vec3 size) {
    MeshShape s;
    s.kind = MeshKind::Box;
    s.size = size;
    return s;
}

MeshShape cylinder_shape(float top_radius, float bottom_radius, float height, int radial_segments) {
    MeshShape s;
    s.kind = MeshKind::Cylinder;
    s.top_radius = top_radius;
    s.bottom_radius = bottom_radius;
    s.height = height;
    s.radial_segments = radial_segments;
    return s;
}

MeshShape quad_shape(glm::vec2 size) {
    MeshShape s;
    s.kind = MeshKind::Quad;
    // A quad is flat: its sides go to x and y, and z is 0.
    s.size = glm::vec3(size, 0.0f);
    return s;
}

MeshInstance::MeshInstance(std::string name, MeshShape mesh, MaterialDesc material)
    : Node(std::move(name), NodeKind::Mesh), mesh_(mesh), material_(std::move(material)) {}

}  // namespace engine
