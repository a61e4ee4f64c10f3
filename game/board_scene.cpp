// The 3D world: camera, lights, base, the board and its panel and screw objects, and the
// animations of play. Without a scene (a run without a display) nothing is made, every record
// keeps a null node, and a screw's move finishes inside its tap.
#include <algorithm>

#include "engine/anim/node_properties.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/tween_steps.h"
#include "engine/scene/camera.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/mesh_instance.h"
#include "engine/scene/point_light.h"
#include "engine/scene/scene.h"
#include "engine/ui/hbox.h"
#include "game/board_fit.h"
#include "game/main.h"

namespace kelbix {

namespace {

glm::vec3 fv(const Vector& v) { return glm::vec3(v); }
glm::vec4 fc(const Color& c) { return glm::vec4(c); }

constexpr double FLIGHT_SECONDS = 0.42;
constexpr double FALL_SECONDS = 0.32;
constexpr double POP_IN_SECONDS = 0.22;

// Screw centres keep this share of the view's shorter side clear of the view's left and right
// edges; above and below, the box panels and the bottom bar are the edges.
constexpr double BOARD_EDGE_MARGIN = 0.015;
// A head's rim in the board's plane. A board that must shrink anyway shrinks until whole heads
// show, not just their centres: a half-cut screw at the edge reads as a fault.
constexpr float SCREW_HEAD_RADIUS = 0.148f;
constexpr int BOX_COUNT = 4;
// The board's pose at every level start.
constexpr glm::vec3 BOARD_START_POSITION{0.0f, -0.62f, 0.18f};
constexpr glm::vec3 BOARD_START_ROTATION{0.0f, -10.0f, 0.0f};

// A control's rectangle on the screen without its own scale, so a box's pulse moves nothing.
engine::Rect resting_screen_rect(const engine::Control& control) {
    const engine::Control* parent = control.parent();
    return parent ? parent->screen_transform().apply(control.rect()) : control.rect();
}

bool laid_out(const engine::Control* control) {
    return control && !control->is_queued_for_free() && control->rect().w > 0.0f && control->rect().h > 0.0f;
}

}  // namespace

void Main::_build_world() {
    // The pack registry is the player's, not the scene's: a run without a world writes the same
    // pack lists to the progress file.
    _scan_background_images();
    engine::Scene* scene = platform_.scene;
    if (!scene) return;
    scene->set_clear_color(fc(SKY_COLOR));

    world_root = scene->root().make_child<engine::Node>("World");

    camera = world_root->make_child<engine::Camera>("Camera");
    camera->set_position({0.0f, 0.38f, 8.45f});
    camera->set_fov_degrees(34.0f);
    scene->set_current_camera(camera);
    camera->look_at({0.0f, -0.42f, 0.0f}, {0.0f, 1.0f, 0.0f});

    auto* sun = world_root->make_child<engine::DirectionalLight>("Sun", 2.75f);
    sun->set_rotation_degrees({-48.0f, -26.0f, 0.0f});

    auto* fill = world_root->make_child<engine::PointLight>("SoftFill", 1.08f, 12.0f);
    fill->set_position({2.2f, 2.4f, 4.4f});

    _update_pick_radius();
    _create_background_plane();

    world_root->add_child(_make_box_mesh("SoftBase", {6.0, 0.22, 0.62}, {0.0, -2.86, 0.08},
                                         {0.78, 0.66, 0.48, 1.0}, 0.0, 0.82));

    board_root = world_root->make_child<engine::Node>("LayeredObject");
    board_root->set_position({0.0f, -0.56f, 0.18f});
    board_root->set_rotation_degrees({0.0f, -10.0f, 0.0f});
    board_root->set_scale({1.0f, 1.0f, 1.0f});
}

engine::MaterialDesc Main::_make_material(const Color& color, double metallic, double roughness) const {
    engine::MaterialDesc m;
    m.albedo = fc(color);
    m.metallic = static_cast<float>(metallic);
    m.roughness = static_cast<float>(roughness);
    m.blend = color.a < 0.999;
    m.cull_back = !m.blend;
    return m;
}

std::unique_ptr<engine::MeshInstance> Main::_make_box_mesh(const std::string& name, const Vector& size,
                                                           const Vector& position, const Color& color,
                                                           double metallic, double roughness) const {
    auto mesh = std::make_unique<engine::MeshInstance>(name, engine::box_shape(fv(size)),
                                                       _make_material(color, metallic, roughness));
    mesh->set_position(fv(position));
    return mesh;
}

Color Main::_text_color_for_background(const Color& color) {
    const double brightness = 0.299 * color.r + 0.587 * color.g + 0.114 * color.b;
    return brightness > 0.62 ? Color{0.08, 0.08, 0.1, 1.0} : Color{1.0, 1.0, 1.0, 1.0};
}

glm::dvec2 Main::_slot_screen_center(int slot_index) const {
    const int index = std::clamp(slot_index, 0, BOX_COUNT - 1);
    for (const auto& slot : slots) {
        if (slot.index == index && laid_out(slot.panel)) {
            const glm::vec2 c = resting_screen_rect(*slot.panel).center();
            return {c.x, c.y};
        }
    }
    // Without an interface: where the HUD's layout puts the box, its row centred in the view.
    const glm::dvec2 view(platform_.view_size_px);
    const double k = _ui_scale();
    const double left = (view.x - UI_LAYOUT_WIDTH * k) * 0.5 + UI_BOX_ROW_SIDE * k;
    const double spacing = UI_ROW_SPACING * k;
    const double width = ((UI_LAYOUT_WIDTH - 2.0 * UI_BOX_ROW_SIDE) * k - (BOX_COUNT - 1) * spacing) / BOX_COUNT;
    return {left + index * (width + spacing) + width * 0.5, (UI_BOX_ROW_TOP + UI_BOX_ROW_HEIGHT * 0.5) * k};
}

Vector Main::_slot_world_target(int slot_index, const Vector& from) const {
    if (!camera) return from;
    const glm::vec2 view = platform_.view_size_px;
    const glm::vec3 world = fv(from);
    const glm::dvec2 screen = _slot_screen_center(slot_index);
    return Vector(camera->screen_to_world(glm::vec2(screen), camera->view_depth(world), view));
}

ScreenArea Main::_board_view_area() const {
    const glm::dvec2 view(platform_.view_size_px);
    const double k = _ui_scale();
    double top = (UI_BOX_ROW_TOP + UI_BOX_ROW_HEIGHT) * k;
    double bottom = view.y - UI_BOTTOM_BAR_HEIGHT * k;
    if (laid_out(box_row)) {
        bool any_panel = false;
        double lowest = 0.0;
        for (const auto& slot : slots) {
            if (!laid_out(slot.panel)) continue;
            const engine::Rect r = resting_screen_rect(*slot.panel);
            lowest = any_panel ? std::max(lowest, static_cast<double>(r.y + r.h)) : r.y + r.h;
            any_panel = true;
        }
        const engine::Rect row = resting_screen_rect(*box_row);
        top = any_panel ? lowest : row.y + row.h;
    }
    if (laid_out(bottom_row)) bottom = resting_screen_rect(*bottom_row).y;
    const double margin = BOARD_EDGE_MARGIN * std::min(view.x, view.y);
    return {margin, top, view.x - margin, bottom};
}

void Main::_fit_board_to_view() {
    if (!board_root || !camera) return;
    // The box panels of this level must be placed before their edge can be read.
    _layout_ui();
    std::vector<glm::vec3> points;
    points.reserve(screws.size());
    // Where each screw stands on its panel: a screw that flew to its box has moved its node, yet
    // the board keeps the size its level started with.
    for (const auto& screw : screws) {
        if (!screw.node) continue;
        const PartData& part = parts[static_cast<std::size_t>(screw.part_id)];
        points.push_back(fv(_part_surface_position(part, screw.local_offset)));
    }
    // Fitted at the level's starting pose, so a turned board keeps its size across a resize.
    const BoardFit fit(*camera, platform_.view_size_px);
    const ScreenArea area = _board_view_area();
    const double preferred = _board_fit_scale(current_level);
    double scale = fit.max_scale(points, BOARD_START_POSITION, BOARD_START_ROTATION, area, preferred);
    if (scale < preferred) {
        std::vector<glm::vec3> rims;
        rims.reserve(points.size() * 4);
        for (const glm::vec3& p : points) {
            rims.push_back(p + glm::vec3(SCREW_HEAD_RADIUS, 0.0f, 0.0f));
            rims.push_back(p - glm::vec3(SCREW_HEAD_RADIUS, 0.0f, 0.0f));
            rims.push_back(p + glm::vec3(0.0f, SCREW_HEAD_RADIUS, 0.0f));
            rims.push_back(p - glm::vec3(0.0f, SCREW_HEAD_RADIUS, 0.0f));
        }
        scale = fit.max_scale(rims, BOARD_START_POSITION, BOARD_START_ROTATION, area, scale);
    }
    _set_board_scale(scale);
}

engine::Node* Main::_create_part_node(PartData& part) {
    if (!board_root) return nullptr;
    auto* node = board_root->make_child<engine::Node>(format_text("Panel_L%d_%d", part.layer + 1, part.id));
    node->set_position(fv(part.pos));
    node->set_rotation_degrees({0.0f, 0.0f, static_cast<float>(part.angle_deg)});

    auto wood = std::make_unique<engine::MeshInstance>("WoodPanel", engine::box_shape(fv(part.size)),
                                                       _make_material(part.mat_color, 0.0, 0.58));
    node->add_child(std::move(wood));
    for (int i = 0; i < 2; ++i) {
        node->add_child(_make_box_mesh("WoodLine", {0.84 * part.size.x, 0.018, 0.018},
                                       {0.0, (-0.11 + 0.22 * i) * part.size.y, 0.54 * part.size.z},
                                       {0.5, 0.3, 0.13, 0.32}, 0.0, 0.95));
    }
    return node;
}

engine::Node* Main::_create_screw_node(ScrewData& screw, PartData& part) {
    if (!board_root) return nullptr;
    auto* node = board_root->make_child<engine::Node>(
        format_text("Screw_%d_%s", screw.id, screw.color_name.c_str()));
    node->set_position(fv(_part_surface_position(part, screw.local_offset)));
    node->set_rotation_degrees({0.0f, 0.0f, static_cast<float>(part.angle_deg)});

    auto head = std::make_unique<engine::MeshInstance>(
        "Head", engine::cylinder_shape(0.135f, SCREW_HEAD_RADIUS, 0.062f, 32), _make_material(screw.color_value, 0.0, 0.34));
    head->set_rotation_degrees({90.0f, 0.0f, 0.0f});
    node->add_child(std::move(head));
    _add_screw_face(*node, screw, part.angle_deg);
    return node;
}

void Main::_add_screw_face(engine::Node& node, const ScrewData& screw, double part_angle_deg) {
    const Color mark = _text_color_for_background(screw.color_value);
    const std::string mark_name = _screw_mark(screw);
    if (mark_name.empty()) {
        node.add_child(_make_box_mesh("GrooveH", {0.19, 0.026, 0.018}, {0.0, 0.0, 0.04}, mark, 0.0, 0.45));
        node.add_child(_make_box_mesh("GrooveV", {0.026, 0.19, 0.018}, {0.0, 0.0, 0.041}, mark, 0.0, 0.45));
        return;
    }
    // Turned back against the panel's angle, so every mark stands upright on the board.
    auto* upright = node.make_child<engine::Node>("Mark");
    upright->set_rotation_degrees({0.0f, 0.0f, -static_cast<float>(part_angle_deg)});
    for (const MarkPiece& piece : colour_marks.pieces_for_mark(mark_name)) {
        auto mesh = std::make_unique<engine::MeshInstance>(
            "MarkPiece", piece.shape, _make_material(piece.head_colour ? screw.color_value : mark, 0.0, 0.45));
        mesh->set_position(piece.position);
        mesh->set_rotation_degrees(piece.rotation_degrees);
        mesh->set_scale(piece.scale);
        upright->add_child(std::move(mesh));
    }
}

void Main::_refresh_screw_faces() {
    for (const ScrewData& screw : screws) {
        if (!screw.node) continue;
        // The head is the first child; everything after it is the face.
        while (screw.node->child_count() > 1) screw.node->child(1)->queue_free();
        _add_screw_face(*screw.node, screw, parts[static_cast<std::size_t>(screw.part_id)].angle_deg);
    }
}

void Main::_reset_board_pose() {
    if (!board_root) return;
    board_root->set_rotation_degrees(BOARD_START_ROTATION);
    board_root->set_position(BOARD_START_POSITION);
}

void Main::_set_board_scale(double scale) {
    if (!board_root) return;
    const auto s = static_cast<float>(scale);
    board_root->set_scale({s, s, s});
}

void Main::_clear_board_nodes() {
    if (board_root) board_root->queue_free_children();
}

void Main::_set_node_visible(engine::Node* node, bool visible) {
    if (node) node->set_visible(visible);
}

void Main::_hide_node_after_tween(const std::weak_ptr<const void>& alive, engine::Node* node) {
    if (!alive.expired() && node) node->set_visible(false);
}

void Main::_start_screw_flight(ScrewData& screw, int slot_index) {
    engine::Node* node = screw.node;
    if (!node || !platform_.tweens) {
        _finish_screw_to_slot(screw.id, slot_index);
        return;
    }
    using engine::EndValue;
    const glm::vec3 target = fv(_slot_world_target(slot_index, Vector(node->world_position())));
    engine::Tween flight(
        engine::parallel(
            engine::track(engine::node_world_position(*node), target, FLIGHT_SECONDS, engine::Ease::BackOut),
            engine::track(engine::node_scale(*node), EndValue<glm::vec3>::times(glm::vec3(0.42f)), FLIGHT_SECONDS,
                          engine::Ease::QuadIn),
            engine::track(engine::node_rotation(*node), EndValue<glm::vec3>::by({0.0f, 0.0f, 520.0f}),
                          FLIGHT_SECONDS)),
        [this, id = screw.id, slot_index] { _finish_screw_to_slot(id, slot_index); });
    flight.watch(level_token_);
    platform_.tweens->start(std::move(flight));
}

void Main::_start_panel_fall(PartData& part) {
    engine::Node* node = part.node;
    if (!node || !platform_.tweens) return;
    using engine::EndValue;
    const float d = part.grid_col % 2 == 0 ? 1.0f : -1.0f;
    engine::Tween fall(
        engine::parallel(
            engine::track(engine::node_position(*node), EndValue<glm::vec3>::by({0.18f * d, -0.42f, -0.35f}),
                          FALL_SECONDS, engine::Ease::QuadIn),
            engine::track(engine::node_rotation(*node), EndValue<glm::vec3>::by({0.0f, 0.0f, 34.0f * d}),
                          FALL_SECONDS),
            engine::track(engine::node_scale(*node), glm::vec3(0.18f), FALL_SECONDS)),
        [this, alive = node->alive_token(), node] { _hide_node_after_tween(alive, node); });
    fall.watch(level_token_);
    platform_.tweens->start(std::move(fall));
}

void Main::_pop_in_part(PartData& part, bool instant) {
    engine::Node* node = part.node;
    if (!node) return;
    node->set_visible(true);
    if (instant || !platform_.tweens) {
        node->set_scale(glm::vec3(1.0f));
        return;
    }
    node->set_scale(glm::vec3(0.2f));
    platform_.tweens->start(
        engine::track(engine::node_scale(*node), glm::vec3(1.0f), POP_IN_SECONDS, engine::Ease::BackOut));
}

void Main::_bump_screw(ScrewData& screw) {
    engine::Node* node = screw.node;
    if (!node || !platform_.tweens) return;
    // A screw at rest has unit scale; a bump that begins during another one must not take the
    // enlarged scale as the size to return to.
    const glm::vec3 rest(1.0f);
    platform_.tweens->start(engine::sequence(engine::track(engine::node_scale(*node), rest * 1.22f, 0.08),
                                             engine::track(engine::node_scale(*node), rest, 0.1)));
}

}  // namespace kelbix
