// The picture behind each level: a flat plane hanging in front of the camera, sized so the whole
// image shows as large as the view allows, or a per-level colour when there is nothing to show.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/image/image_decoder.h"
#include "engine/io/file_system.h"
#include "engine/scene/camera.h"
#include "engine/scene/mesh_instance.h"
#include "game/main.h"

namespace kelbix {

namespace {

constexpr double PLANE_DEPTH = 12.0;
constexpr double PORTRAIT_ASPECT = 9.0 / 16.0;
// Beside a picture narrower than the view (a portrait picture on a landscape screen) an enlarged,
// darkened copy of it fills the view from a little further back, so the picture shows whole at
// full height without standing in a field of flat sky.
constexpr double BACKDROP_DEPTH_BEHIND = 0.5;
constexpr glm::vec4 BACKDROP_TINT{0.42f, 0.45f, 0.5f, 1.0f};

// The plane's only child, made with it.
engine::MeshInstance* backdrop_of(engine::MeshInstance& plane) {
    return plane.child_count() > 0 ? static_cast<engine::MeshInstance*>(plane.child(0)) : nullptr;
}

}  // namespace

void Main::_create_background_plane() {
    if (!camera) return;
    engine::MaterialDesc material;
    material.albedo = glm::vec4(SKY_COLOR);
    material.roughness = 1.0f;
    material.unshaded = true;
    material.cull_back = false;
    background_mesh = camera->make_child<engine::MeshInstance>(
        "LevelPhotoBackground", engine::quad_shape({8.4f, 15.0f}), std::move(material));
    background_mesh->set_position({0.0f, 0.0f, static_cast<float>(-PLANE_DEPTH)});
    background_material = &background_mesh->material();

    engine::MaterialDesc backdrop_material = *background_material;
    backdrop_material.albedo = BACKDROP_TINT;
    auto* backdrop = background_mesh->make_child<engine::MeshInstance>(
        "LevelPhotoBackdrop", engine::quad_shape({8.4f, 15.0f}), std::move(backdrop_material));
    backdrop->set_position({0.0f, 0.0f, static_cast<float>(-BACKDROP_DEPTH_BEHIND)});
    backdrop->set_visible(false);
    _fit_background_plane(nullptr);
}

void Main::_apply_level_background(int level) {
    current_level_image_path.clear();
    if (!background_material) return;
    if (background_image_paths.empty()) {
        background_material->texture = nullptr;
        background_material->albedo = glm::vec4(_fallback_background_color(level));
        _fit_background_plane(nullptr);
        return;
    }
    const int n = static_cast<int>(background_image_paths.size());
    // Level 1 takes the first image; the remainder is kept non-negative for any level.
    const int index = (((level - 1) % n) + n) % n;
    current_level_image_path = background_image_paths[static_cast<std::size_t>(index)];
    engine::ImageRef texture = _load_background_texture(current_level_image_path);
    background_decoded_side = _background_side();
    if (texture) {
        background_material->albedo = glm::vec4(WHITE);
    } else {
        // The path stays chosen, so the level can still discover and save it.
        background_material->albedo = glm::vec4(_fallback_background_color(level));
    }
    background_material->texture = texture;
    _fit_background_plane(texture);
}

void Main::_fit_background_plane(const engine::ImageRef& texture) {
    if (!background_mesh || background_mesh->mesh().kind != engine::MeshKind::Quad || !camera) return;
    const glm::dvec2 view(platform().view_size_px);
    const double view_aspect = view.y > 0.0 ? view.x / view.y : PORTRAIT_ASPECT;
    double image_aspect = view_aspect;
    if (texture && texture->width > 0 && texture->height > 0)
        image_aspect = static_cast<double>(texture->width) / static_cast<double>(texture->height);

    const double depth = std::abs(static_cast<double>(background_mesh->position().z));
    const double half_fov = static_cast<double>(camera->fov_degrees()) * 0.5 * std::numbers::pi / 180.0;
    const double visible_height = 2.0 * depth * std::tan(half_fov);
    const double visible_width = visible_height * view_aspect;

    double width = 0.0;
    double height = 0.0;
    if (image_aspect >= view_aspect) {
        width = visible_width;
        height = visible_width / std::max(image_aspect, 0.01);
    } else {
        height = visible_height;
        width = visible_height * image_aspect;
    }
    background_mesh->mesh().size = {static_cast<float>(width), static_cast<float>(height), 0.0f};

    engine::MeshInstance* backdrop = backdrop_of(*background_mesh);
    if (!backdrop) return;
    const bool strips_beside = image_aspect < view_aspect;
    backdrop->set_visible(texture && strips_beside);
    backdrop->material().texture = strips_beside ? texture : nullptr;
    // Covers the view at its own depth: as wide as the view, the image's aspect kept.
    const double grow = (depth + BACKDROP_DEPTH_BEHIND) / depth;
    const double cover_width = visible_width * grow;
    backdrop->mesh().size = {static_cast<float>(cover_width),
                             static_cast<float>(cover_width / std::max(image_aspect, 0.01)), 0.0f};
}

void Main::_on_viewport_resized() {
    // A view that grew well past the size its picture was decoded for (a window maximised, a
    // phone's first real size) takes the picture again; the margin keeps a window being dragged
    // larger from decoding at every step.
    if (background_material && background_material->texture && !current_level_image_path.empty() &&
        _background_side() > background_decoded_side + background_decoded_side / 4) {
        if (engine::ImageRef sharper = _load_background_texture(current_level_image_path)) {
            background_material->texture = sharper;
            background_decoded_side = _background_side();
        }
    }
    _fit_background_plane(background_material ? background_material->texture : nullptr);
    _update_pick_radius();
    _fit_board_to_view();
}

engine::ImageRef Main::_load_background_texture(const std::string& path) const {
    // The plane never shows more pixels than the view has; the longer side bounds both, so the
    // picture stays sharp when a phone turns or a window changes from tall to wide.
    const int side = _background_side();
    return _load_image_fitting(path, side, side);
}

int Main::_background_side() const {
    const glm::vec2 view = platform().view_size_px;
    return static_cast<int>(std::ceil(std::max(view.x, view.y)));
}

engine::ImageRef Main::_load_image_fitting(const std::string& path, int max_width, int max_height) const {
    // Packaged images sit as plain files below the content root, so one decoder serves both the
    // packaged and the downloaded ones. A path from a pack folder or a saved gallery may name a
    // FIFO or a device: the decoder opens only regular files, without waiting on any.
    if (!platform().images || path.empty()) return nullptr;
    return platform().images->decode_file_fit(path, max_width, max_height);
}

Color Main::_fallback_background_color(int level) {
    const int remainder = ((level * 37) % 100 + 100) % 100;
    const double t = static_cast<double>(remainder) / 100.0;
    return {0.42 + 0.18 * t, 0.78 + 0.1 * (1.0 - t), 0.98, 1.0};
}

}  // namespace kelbix
