#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// The unit meshes every item of a kind shares; each item's size comes in per instance.
// Triangles wind counter-clockwise seen from outside.
struct MeshGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    // Centred cube of edge 1.
    static MeshGeometry unit_box();
    // Rectangle of 1 x 1 in the x-y plane facing +z; v = 0 at the top edge so images stand upright.
    static MeshGeometry unit_quad();
    // Radius 1 in x-z, y from -0.5 to 0.5. Side normals are (cos, 0, sin): the renderer tilts
    // them per instance when the top and bottom radii differ.
    static MeshGeometry unit_cylinder(int radial_segments);
};

}  // namespace engine
