#pragma once

#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/node.h"

namespace engine {

// A perspective camera looking along its own −z. The scene hands exactly these view and
// projection matrices to the renderer, and world_to_screen() uses them too, so picking
// matches what is drawn.
class Camera : public Node {
public:
    explicit Camera(std::string name = {});

    float fov_degrees() const { return fov_degrees_; }  // vertical
    void set_fov_degrees(float degrees) { fov_degrees_ = degrees; }
    float near_plane() const { return near_; }
    float far_plane() const { return far_; }
    void set_clip_planes(float near_plane, float far_plane);

    // Turns the node (its rotation in degrees) so that its −z points at `target` with its +y
    // towards `up`. Uses the current world position; the parent's rotation is taken into account.
    void look_at(glm::vec3 target, glm::vec3 up = {0.0f, 1.0f, 0.0f});

    // World to camera space: the inverse of the camera's world transform, scale left out.
    glm::mat4 view_matrix() const;
    glm::mat4 projection_matrix(float aspect) const;
    // The projection for a view of that size in pixels (aspect = width / height).
    glm::mat4 projection_for_viewport(glm::vec2 viewport_px) const;

    // Pixels of the view: x to the right, y downwards, origin at the top-left corner.
    // Meaningless for a point behind the camera: test is_position_behind() first.
    glm::vec2 world_to_screen(glm::vec3 world_point, glm::vec2 viewport_px) const;
    // True when the point is not in front of the near plane.
    bool is_position_behind(glm::vec3 world_point) const;
    // How far the point lies in front of the camera along its view axis; negative behind it.
    float view_depth(glm::vec3 world_point) const;
    // The inverse of world_to_screen() for one depth: the world point that shows at `screen_px`
    // and lies `depth` in front of the camera.
    glm::vec3 screen_to_world(glm::vec2 screen_px, float depth, glm::vec2 viewport_px) const;

private:
    float fov_degrees_ = 70.0f;
    float near_ = 0.05f;
    float far_ = 500.0f;
};

}  // namespace engine
