// Pointer input on the 3D view: a tap takes the nearest exposed screw on the screen, a drag that
// did not start on a screw turns the board.
#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/scene/camera.h"
#include "game/main.h"

namespace kelbix {

// Turns touch and left-button mouse events into one gesture of press, drag and release, so both
// kinds of pointer follow the same rules. The press resets the travelled distance and notes
// whether a screw lies under the pointer; drags add to that distance and may turn the board; the
// release removes a screw if the distance stayed below the tap threshold.
void Main::_on_pointer_event(const engine::PointerEvent& event) {
    using engine::PointerKind;
    const glm::dvec2 position(event.position);
    const glm::dvec2 relative(event.relative);

    auto press = [&] {
        dragging_board = true;
        drag_total = 0.0;
        drag_started_on_screw = _pick_screw_by_screen_point(position) >= 0;
    };
    auto release = [&] {
        // drag_total is the length of the path, not the distance from the start: 10 px out and 10
        // px back count as 20. The screw is picked again where the pointer lifts.
        if (drag_total < TAP_THRESHOLD_PX) {
            const int id = _pick_screw_by_screen_point(position);
            if (id >= 0) _attempt_remove_screw(id);
        }
        dragging_board = false;
        drag_started_on_screw = false;
    };
    auto drag = [&] {
        drag_total += glm::length(relative);
        // Only this event's movement is applied, so the board does not jump by the distance spent
        // reaching the threshold.
        if (dragging_board && !drag_started_on_screw && drag_total > ROTATE_THRESHOLD_PX)
            _rotate_board_from_drag(relative);
    };

    switch (event.kind) {
        case PointerKind::TouchPress: press(); break;
        case PointerKind::TouchRelease: release(); break;
        case PointerKind::TouchDrag: drag(); break;
        case PointerKind::MouseButtonPress:
            if (event.button == engine::MouseButton::Left) press();
            break;
        case PointerKind::MouseButtonRelease:
            if (event.button == engine::MouseButton::Left) release();
            break;
        case PointerKind::MouseMotion:
            if (dragging_board && platform_.input.left_button_held) drag();
            break;
        case PointerKind::MouseWheel: break;
    }
}

void Main::_update_pick_radius() {
    // A finger covers the same share of the screen on every phone, so the radius follows the
    // view's shorter side.
    const glm::vec2 view = platform_.view_size_px;
    const double shorter = std::max(0.0f, std::min(view.x, view.y));
    // A shorter side of 540 halves the radius. At 0 the radius is 0, and no distance is below it,
    // so nothing can be picked.
    pick_radius_px = PICK_RADIUS_AT_1080_PX * shorter / 1080.0;
}

void Main::_rotate_board_from_drag(glm::dvec2 relative) {
    if (!board_root) return;
    glm::vec3 r = board_root->rotation_degrees();
    // A drag of 100 px to the right adds 16 degrees, held within 55 either way.
    r.y = static_cast<float>(std::clamp(r.y + relative.x * 0.16, -55.0, 55.0));
    r.x = static_cast<float>(std::clamp(r.x - relative.y * 0.08, -16.0, 16.0));
    board_root->set_rotation_degrees(r);
}

// Returns -1 when no exposed screw is in reach. Distance is measured on the screen, so depth does
// not count, and on a tie the earlier screw stays.
int Main::_pick_screw_by_screen_point(glm::dvec2 screen_point) const {
    if (!camera) return -1;
    int best_id = -1;
    double best_distance = 999999.0;
    for (const auto& screw : screws) {
        if (screw.removed || !screw.node) continue;
        if (!_part_exposed(parts[static_cast<std::size_t>(screw.part_id)])) continue;
        const glm::vec3 world = screw.node->world_position();
        // A point behind the camera could still project onto the screen.
        if (camera->is_position_behind(world)) continue;
        const glm::dvec2 screen(camera->world_to_screen(world, platform_.view_size_px));
        const double distance = glm::length(screen - screen_point);
        if (distance < pick_radius_px && distance < best_distance) {
            best_distance = distance;
            best_id = screw.id;
        }
    }
    return best_id;
}

}  // namespace kelbix
