/*
 * Flattens the visible part of the node tree into one frame's draw list, lights and camera
 * matrices. build_frame() resets the output, then collect() walks the tree depth first and passes
 * each node's world matrix down to its children. end_frame() destroys the removed nodes; a camera
 * among them stops being current because its alive token expires.
 */
#include "engine/scene/scene.h"

#include <glm/geometric.hpp>

#include "engine/scene/directional_light.h"
#include "engine/scene/mesh_instance.h"
#include "engine/scene/point_light.h"

namespace engine {

namespace {

void collect(const Node& node, const glm::mat4& parent_world, Frame3D& out) {
    if (!node.visible()) return;
    const glm::mat4 world = parent_world * node.local_transform();
    switch (node.kind()) {
        case NodeKind::Mesh: {
            const auto& mesh = static_cast<const MeshInstance&>(node);
            out.items.push_back(DrawItem{mesh.mesh(), mesh.material(), world});
            break;
        }
        case NodeKind::DirectionalLight:
            if (!out.sun.enabled) {
                const auto& light = static_cast<const DirectionalLight&>(node);
                const glm::vec3 minus_z = -glm::vec3(world[2]);
                const float len = glm::length(minus_z);
                out.sun.enabled = true;
                // The light shines along its own -z axis. Scale stretches that column, so a scale
                // of 2 gives length 2, which is divided out; a zero scale leaves no direction and
                // falls back to world -z.
                out.sun.direction = len > 0.0f ? minus_z / len : glm::vec3(0.0f, 0.0f, -1.0f);
                out.sun.energy = light.energy();
            }
            break;
        case NodeKind::PointLight:
            if (!out.fill.enabled) {
                const auto& light = static_cast<const PointLight&>(node);
                out.fill.enabled = true;
                out.fill.position = glm::vec3(world[3]);
                out.fill.energy = light.energy();
                out.fill.range = light.range();
            }
            break;
        case NodeKind::Plain:
        case NodeKind::Camera:
            break;
    }
    for (const auto& child : node.children()) collect(*child, world, out);
}

}  // namespace

Scene::Scene() : root_(std::make_unique<Node>("Root")) {}

void Scene::set_current_camera(Camera* camera) {
    camera_ = camera;
    camera_alive_ = camera != nullptr ? camera->alive_token() : std::weak_ptr<const void>{};
}

// camera_ may dangle once the token has expired, so it must be read only through this check.
Camera* Scene::current_camera() const { return camera_alive_.expired() ? nullptr : camera_; }

void Scene::end_frame() { root_->free_queued(); }

void Scene::build_frame(Frame3D& out, glm::vec2 viewport_px) const {
    out.clear_color = clear_color_;
    out.items.clear();
    // collect() fills a light only while it is not enabled, so values kept from the last frame
    // would block this frame's lights.
    out.sun = DirectionalLightDesc{};
    out.fill = PointLightDesc{};
    const Camera* camera = current_camera();
    out.has_camera = camera != nullptr;
    if (camera != nullptr) {
        out.view = camera->view_matrix();
        out.projection = camera->projection_for_viewport(viewport_px);
        out.camera_position = camera->world_position();
    } else {
        out.view = glm::mat4(1.0f);
        out.projection = glm::mat4(1.0f);
        out.camera_position = glm::vec3(0.0f);
    }
    collect(*root_, glm::mat4(1.0f), out);
}

}  // namespace engine
