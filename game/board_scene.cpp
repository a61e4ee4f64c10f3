// The 3D world: camera, lights, base, the board and its panel and screw objects, and the
// animations of play. Without a scene (a run without a display) every operation here leaves
// the records alone and a screw's move finishes at once.
#include "game/main.h"

namespace kelbix {

void Main::_build_world() {}

engine::Node* Main::_create_part_node(PartData&) { return nullptr; }

engine::Node* Main::_create_screw_node(ScrewData&, PartData&) { return nullptr; }

void Main::_reset_board_pose() {}

void Main::_set_board_scale(double) {}

void Main::_clear_board_nodes() {}

void Main::_set_node_visible(engine::Node*, bool) {}

void Main::_start_screw_flight(ScrewData& screw, int slot_index) {
    _finish_screw_to_slot(screw.id, slot_index);
}

void Main::_start_panel_fall(PartData&) {}

void Main::_pop_in_part(PartData&, bool) {}

void Main::_bump_screw(ScrewData&) {}

}  // namespace kelbix
