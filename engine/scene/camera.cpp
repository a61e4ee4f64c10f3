/*
 * Builds the camera's view and projection matrices from its node transform and converts points
 * between world and view pixels. The matrices are computed anew on each call, so a moved node
 * needs no update step. world_to_screen(), view_depth() and screen_to_world() all rest on
 * view_matrix().
 */
#include "engine/scene/camera.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "engine/scene/euler.h"

namespace engine {

namespace {

// The rotation part of a transform, with any scale taken out of its columns.
glm::mat3 pure_rotation(const glm::mat4& m) {
    glm::mat3 r(m);
    for (int i = 0; i < 3; ++i) {
        const float len = glm::length(r[i]);
        // A column scaled to zero has no direction to recover and stays zero, which avoids a
        // division by zero.
        if (len > 0.0f) r[i] /= len;
    }
    return r;
}

}  // namespace

Camera::Camera(std::string name) : Node(std::move(name), NodeKind::Camera) {}

void Camera::set_clip_planes(float near_plane, float far_plane) {
    near_ = near_plane;
    far_ = far_plane;
}

void Camera::look_at(glm::vec3 target, glm::vec3 up) {
    const glm::vec3 eye = world_position();
    const glm::vec3 to_target = target - eye;
    // A target at the eye gives no direction, so the rotation stays as it was.
    if (glm::length(to_target) <= 0.0f) return;
    // The camera looks along its −z, so its +z axis points away from the target.
    const glm::vec3 back = glm::normalize(-to_target);
    glm::vec3 right = glm::cross(up, back);
    if (glm::length(right) < 1e-6f) {
        // Looking along `up`: any side will do, pick one that keeps the turn about y.
        right = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), back);
        // Here the view runs along z as well, as happens when `up` is the z axis; x is then at
        // right angles to it.
        if (glm::length(right) < 1e-6f) right = glm::vec3(1.0f, 0.0f, 0.0f);
    }
    right = glm::normalize(right);
    const glm::vec3 true_up = glm::cross(back, right);
    glm::mat3 world_rotation(right, true_up, back);
    if (parent() != nullptr) {
        // World rotation is parent times local, so the local part is the parent's inverse times
        // the world one. For a pure rotation the transpose is the inverse.
        world_rotation = glm::transpose(pure_rotation(parent()->world_transform())) * world_rotation;
    }
    set_rotation_degrees(degrees_from_rotation(world_rotation));
}

glm::mat4 Camera::view_matrix() const {
    const glm::mat4 world = world_transform();
    const glm::mat3 r = pure_rotation(world);
    const glm::mat3 rt = glm::transpose(r);
    glm::mat4 view(rt);
    // Moves the eye to the origin: an unrotated camera at (0, 0, 5) gets the translation (0, 0,
    // -5).
    view[3] = glm::vec4(-(rt * glm::vec3(world[3])), 1.0f);
    return view;
}

glm::mat4 Camera::projection_matrix(float aspect) const {
    // Written as a negation so that NaN is caught along with zero and negative values.
    if (!(aspect > 0.0f)) aspect = 1.0f;
    return glm::perspective(glm::radians(fov_degrees_), aspect, near_, far_);
}

glm::mat4 Camera::projection_for_viewport(glm::vec2 viewport_px) const {
    const float aspect = viewport_px.y > 0.0f ? viewport_px.x / viewport_px.y : 1.0f;
    return projection_matrix(aspect);
}

glm::vec2 Camera::world_to_screen(glm::vec3 world_point, glm::vec2 viewport_px) const {
    const glm::vec4 clip = projection_for_viewport(viewport_px) * view_matrix() * glm::vec4(world_point, 1.0f);
    // The point lies in the plane through the eye, where the division has no result; the view's
    // centre stands in.
    if (clip.w == 0.0f) return viewport_px * 0.5f;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // In an 800 x 600 view, ndc (0.5, 0.5) lands at (600, 150): y is flipped to run downwards.
    return {(ndc.x * 0.5f + 0.5f) * viewport_px.x, (0.5f - ndc.y * 0.5f) * viewport_px.y};
}

bool Camera::is_position_behind(glm::vec3 world_point) const {
    const glm::vec3 eye_space = glm::vec3(view_matrix() * glm::vec4(world_point, 1.0f));
    return -eye_space.z < near_;
}

float Camera::view_depth(glm::vec3 world_point) const {
    return -(view_matrix() * glm::vec4(world_point, 1.0f)).z;
}

glm::vec3 Camera::screen_to_world(glm::vec2 screen_px, float depth, glm::vec2 viewport_px) const {
    const float aspect = viewport_px.y > 0.0f ? viewport_px.x / viewport_px.y : 1.0f;
    const glm::vec2 size(viewport_px.x > 0.0f ? viewport_px.x : 1.0f, viewport_px.y > 0.0f ? viewport_px.y : 1.0f);
    const glm::vec2 ndc(screen_px.x / size.x * 2.0f - 1.0f, 1.0f - screen_px.y / size.y * 2.0f);
    // Half the height seen at that depth: with a 90 degree field of view and depth 2 it is 2 *
    // tan(45°) = 2.
    const float half_height = depth * std::tan(glm::radians(fov_degrees_) * 0.5f);
    const glm::vec4 eye(ndc.x * half_height * aspect, ndc.y * half_height, -depth, 1.0f);
    return glm::vec3(glm::inverse(view_matrix()) * eye);
}

}  // namespace engine
