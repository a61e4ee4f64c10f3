#pragma once

#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/frame.h"
#include "engine/scene/camera.h"
#include "engine/scene/node.h"

namespace engine {

// Owns the tree of 3D objects and turns it into the renderer's frame list.
class Scene {
public:
    Scene();

    Node& root() { return *root_; }
    const Node& root() const { return *root_; }

    // Not owned; forgotten by itself when the camera is destroyed.
    void set_current_camera(Camera* camera);
    Camera* current_camera() const;

    glm::vec4 clear_color() const { return clear_color_; }
    void set_clear_color(glm::vec4 color) { clear_color_ = color; }

    // Destroys the nodes queued for removal during the frame.
    void end_frame();

    // Fills `out` from the visible nodes, reusing its item storage. A hidden node hides its
    // whole subtree. The first visible directional light becomes the sun, the first visible
    // point light the fill, in tree order.
    void build_frame(Frame3D& out, glm::vec2 viewport_px) const;

private:
    std::unique_ptr<Node> root_;
    Camera* camera_ = nullptr;
    std::weak_ptr<const void> camera_alive_;
    glm::vec4 clear_color_{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace engine
