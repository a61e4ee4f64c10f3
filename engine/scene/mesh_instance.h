#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/frame.h"
#include "engine/scene/node.h"

namespace engine {

// A box of size (x, y, z) centred on the origin.
MeshShape box_shape(glm::vec3 size);
// A cylinder standing along y, centred on the origin, its top face (top radius) at +y.
MeshShape cylinder_shape(float top_radius, float bottom_radius, float height, int radial_segments);
// A flat w × h rectangle in the x–y plane, centred on the origin, facing +z.
MeshShape quad_shape(glm::vec2 size);

// A node drawn with its own mesh and material; nothing is shared between objects. The mesh's
// size lives in the shape, not in the node's scale.
class MeshInstance : public Node {
public:
    explicit MeshInstance(std::string name = {}, MeshShape mesh = {}, MaterialDesc material = {});

    const MeshShape& mesh() const { return mesh_; }
    MeshShape& mesh() { return mesh_; }
    void set_mesh(const MeshShape& mesh) { mesh_ = mesh; }

    const MaterialDesc& material() const { return material_; }
    MaterialDesc& material() { return material_; }
    void set_material(MaterialDesc material) { material_ = std::move(material); }

private:
    MeshShape mesh_;
    MaterialDesc material_;
};

}  // namespace engine
