#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/image/image.h"

namespace engine {

// What the 3D renderer draws in one frame: a flat list made from the scene each frame. The
// renderer shares one GPU buffer per mesh kind and batches items itself.
enum class MeshKind : std::uint8_t { Box, Cylinder, Quad };

struct MeshShape {
    MeshKind kind = MeshKind::Box;
    glm::vec3 size{1.0f, 1.0f, 1.0f};  // box: x, y, z; quad: x, y (lies in x-y, faces +z)
    float top_radius = 0.5f;            // cylinder: stands along y, top at +y
    float bottom_radius = 0.5f;
    float height = 1.0f;
    int radial_segments = 32;
};

struct MaterialDesc {
    glm::vec4 albedo{1.0f, 1.0f, 1.0f, 1.0f};
    ImageRef texture;  // null: albedo only
    float metallic = 0.0f;
    float roughness = 0.5f;
    bool blend = false;     // alpha-blended, drawn after the opaque items, far to near
    bool cull_back = true;  // false: both faces drawn
    bool unshaded = false;  // lights do not change it
};

struct DrawItem {
    MeshShape shape;
    MaterialDesc material;
    glm::mat4 world{1.0f};  // object to world, the mesh's own size not included
};

struct DirectionalLightDesc {
    bool enabled = false;
    glm::vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels, world space, unit
    float energy = 1.0f;
};

struct PointLightDesc {
    bool enabled = false;
    glm::vec3 position{0.0f};
    float energy = 1.0f;
    float range = 5.0f;
};

struct Frame3D {
    glm::vec4 clear_color{0.0f, 0.0f, 0.0f, 1.0f};
    bool has_camera = false;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 camera_position{0.0f};
    DirectionalLightDesc sun;
    PointLightDesc fill;
    std::vector<DrawItem> items;
};

}  // namespace engine
