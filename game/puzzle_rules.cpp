// The colour boxes, taps and moves, exposure of inner layers and the end of a level.
#include <algorithm>

#include "game/main.h"

namespace kelbix {

namespace {

// The linear search keeps names in the order they first turn up. The candidate list in
// _pick_next_box_color inherits that order, so which colour a random index means depends on the
// order of the screws.
void count_color(ColorCounts& counts, const std::string& name) {
    for (auto& [n, c] : counts) {
        if (n == name) {
            ++c;
            return;
        }
    }
    counts.emplace_back(name, 1);
}

// An absent name gives 0, which _capacity_for_color takes as its signal to widen the search.
int count_of(const ColorCounts& counts, const std::string& name) {
    for (const auto& [n, c] : counts)
        if (n == name) return c;
    return 0;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

void Main::_create_slots() {
    // Boxes 0 and 1 start open and cost nothing; opening box 2 is announced as 100 dollars of debt
    // and box 3 as 200.
    static constexpr int PENALTIES[4] = {0, 0, 100, 200};
    slots.clear();
    for (int i = 0; i < 4; ++i) {
        BoxSlot slot;
        slot.index = i;
        slot.unlocked = i < 2;
        slot.penalty = PENALTIES[i];
        slot.color_name = "";
        slot.filled = 0;
        slot.capacity = _capacity_for_level();
        // The panel is made before the slot is copied into the vector, so the stored slot carries
        // the pointer. Setting it after push_back would change just the local copy.
        slot.panel = _create_slot_panel(slot);
        slots.push_back(slot);
    }
}

// Levels below 16 use boxes of 3, levels 16 to 59 boxes of 4, and levels from 60 on boxes of 5.
int Main::_capacity_for_level() const {
    if (current_level >= 60) return 5;
    if (current_level >= 16) return 4;
    return 3;
}

// Sizes a box by the screws left to fill it. With a level capacity of 4, two exposed screws of the
// colour give 2 and six give 4. Covered screws are counted when none is exposed, and a colour with
// no screws left still gives 1, so the capacity is at least 1.
int Main::_capacity_for_color(const std::string& color_name) const {
    int available = count_of(_remaining_visible_colors(), color_name);
    if (available <= 0) available = count_of(_remaining_all_colors(), color_name);
    available = std::max(available, 1);
    return std::clamp(available, 1, _capacity_for_level());
}

ColorCounts Main::_remaining_visible_colors() const {
    ColorCounts counts;
    for (const auto& screw : screws) {
        if (screw.removed) continue;
        // A negative part_id turns into a huge unsigned number, so the one comparison with
        // parts.size() rejects ids that are out of range at either end.
        const auto pid = static_cast<std::size_t>(screw.part_id);
        if (pid >= parts.size() || !_part_exposed(parts[pid])) continue;
        count_color(counts, screw.color_name);
    }
    return counts;
}

ColorCounts Main::_remaining_all_colors() const {
    ColorCounts counts;
    for (const auto& screw : screws)
        if (!screw.removed) count_color(counts, screw.color_name);
    return counts;
}

// An unknown name falls back to the first palette entry, so the palette must not be empty when
// this is called.
const ColorDef& Main::_color_def_by_name(const std::string& color_name) const {
    for (const auto& def : palette)
        if (def.name == color_name) return def;
    return palette.front();
}

// Tries three groups in turn: exposed colours that no open box holds, then any exposed colour even
// if a box holds it, then, with nothing exposed, colours of covered screws that no open box holds.
// With red and blue exposed and a red box open, blue is picked; with red alone exposed, a second
// red box results.
std::string Main::_pick_next_box_color() {
    std::vector<std::string> active;
    // A box being refilled still bears its old colour here, so that colour counts as taken and the
    // box changes colour when another exposed one is free.
    for (const auto& slot : slots)
        if (slot.unlocked && !slot.color_name.empty()) active.push_back(slot.color_name);

    const ColorCounts visible = _remaining_visible_colors();
    std::vector<std::string> candidates;
    for (const auto& [name, count] : visible)
        if (!contains(active, name)) candidates.push_back(name);
    if (candidates.empty())
        for (const auto& [name, count] : visible) candidates.push_back(name);
    if (candidates.empty())
        for (const auto& [name, count] : _remaining_all_colors())
            if (!contains(active, name)) candidates.push_back(name);
    // Leaving before the draw avoids the range 0 to -1 and does not advance the random generator.
    if (candidates.empty()) return "";

    // The upper end is inclusive, hence the -1: three candidates draw an index from 0 to 2.
    const auto i = rng.randi_range(0, static_cast<std::int64_t>(candidates.size()) - 1);
    return candidates[static_cast<std::size_t>(i)];
}

void Main::_assign_next_color_to_slot(BoxSlot& slot) {
    const std::string name = _pick_next_box_color();
    if (name.empty()) {
        // An empty name marks a box that accepts no screw: _find_matching_slot skips it, and
        // _pick_next_box_color does not count it as holding a colour.
        slot.color_name = "";
        slot.color_value = EMPTY_BOX_COLOR;
        slot.filled = 0;
        slot.capacity = _capacity_for_level();
        return;
    }
    const ColorDef& def = _color_def_by_name(name);
    slot.color_name = def.name;
    slot.color_value = def.color;
    slot.filled = 0;
    // The screw that filled the previous box was marked removed before its flight, so it is not
    // counted towards the new capacity.
    slot.capacity = _capacity_for_color(def.name);
}

// Each pick sees the colours given to the boxes before it, so on freshly made slots the two open
// boxes differ if at least two colours are exposed. Locked boxes get no colour but are still
// drawn.
void Main::_assign_initial_boxes() {
    for (auto& slot : slots) {
        if (slot.unlocked) _assign_next_color_to_slot(slot);
        _update_slot_ui(slot);
    }
}

void Main::_on_unlock_slot(int slot_index) {
    if (level_complete || busy) return;
    if (slot_index < 0 || slot_index >= static_cast<int>(slots.size())) return;
    BoxSlot& slot = slots[static_cast<std::size_t>(slot_index)];
    // Without this test a second tap would give an open box a new colour and reset its filled
    // count.
    if (slot.unlocked) return;
    slot.unlocked = true;
    _assign_next_color_to_slot(slot);
    _update_slot_ui(slot);
    _update_ui();
    sound_board.play(Sound::BoxOpened);
    // Boxes are numbered from 1 for the player: index 2 reads "Box 3 unlocked. +$100 debt."
    _show_message(format_text("Box %d unlocked. +$%d debt.", slot.index + 1, slot.penalty), 1.9);
}

// Tapping a covered screw costs nothing, while tapping an exposed one that has no matching box
// adds WRONG_TAP_PENALTY. Neither counts as a move; moves goes up in _remove_screw_to_slot.
void Main::_attempt_remove_screw(int screw_id) {
    if (busy || level_complete) return;
    if (screw_id < 0 || screw_id >= static_cast<int>(screws.size())) return;
    ScrewData& screw = screws[static_cast<std::size_t>(screw_id)];
    if (screw.removed) return;
    const auto pid = static_cast<std::size_t>(screw.part_id);
    if (pid >= parts.size() || !_part_exposed(parts[pid])) {
        _show_message("That screw is still covered by an outer panel.", 1.1);
        return;
    }
    const int slot_index = _find_matching_slot(screw.color_name);
    if (slot_index < 0) {
        wrong_tap_penalty_total = add_dollars(wrong_tap_penalty_total, WRONG_TAP_PENALTY);
        _show_message(format_text("No open drawer for %s. -$%d penalty.", screw.color_name.c_str(),
                                  WRONG_TAP_PENALTY),
                      1.35);
        _bump_screw(screw);
        sound_board.play(Sound::WrongTap);
        _update_ui();
        return;
    }
    _remove_screw_to_slot(screw, slot_index);
}

// When two boxes share a colour, the lower index takes the screws first. The returned index
// doubles as the position in slots, because _create_slots numbers them that way.
int Main::_find_matching_slot(const std::string& color_name) const {
    for (const auto& slot : slots)
        if (slot.unlocked && !slot.color_name.empty() && slot.color_name == color_name)
            return slot.index;
    return -1;
}

// Taps and unlocks are ignored from here until _finish_screw_to_slot clears busy. The screw is
// marked removed before it flies, so exposure and colour counts already leave it out. Without a
// node there is nothing to fly and the move finishes within this call.
void Main::_remove_screw_to_slot(ScrewData& screw, int slot_index) {
    busy = true;
    moves += 1;
    screw.removed = true;
    sound_board.play(Sound::ScrewTaken);
    if (screw.node)
        _start_screw_flight(screw, slot_index);
    else
        _finish_screw_to_slot(screw.id, slot_index);
}

void Main::_finish_screw_to_slot(int screw_id, int slot_index) {
    // A lost move must never leave the board blocked.
    if (screw_id < 0 || screw_id >= static_cast<int>(screws.size()) || slot_index < 0 ||
        slot_index >= static_cast<int>(slots.size())) {
        busy = false;
        return;
    }
    ScrewData& screw = screws[static_cast<std::size_t>(screw_id)];
    BoxSlot& slot = slots[static_cast<std::size_t>(slot_index)];
    _set_node_visible(screw.node, false);
    slot.filled += 1;
    if (slot.filled >= slot.capacity) {
        // Refill before the panel falls: the new colour is chosen from the exposure as it was.
        sound_board.play(Sound::BoxFilled);
        _pulse_slot(slot);
        _assign_next_color_to_slot(slot);
    }
    _update_slot_ui(slot);
    // The panel has to be marked removed before the visibility pass, because _part_can_show reads
    // the parent's flag to reveal the panels beneath it.
    _update_part_after_screw_removed(screw.part_id);
    _update_all_visibility(false);
    _update_ui();
    // Input is released before the completion check, so _complete_level does not run with this
    // move still holding busy.
    busy = false;
    _check_level_complete();
}

void Main::_update_part_after_screw_removed(int part_id) {
    if (part_id < 0 || part_id >= static_cast<int>(parts.size())) return;
    PartData& part = parts[static_cast<std::size_t>(part_id)];
    // The removed test keeps the fall and its sound to once per panel.
    if (_part_remaining_screws(part) > 0 || part.removed) return;
    part.removed = true;
    part.visible_now = false;
    sound_board.play(Sound::PanelFall);
    if (part.node) _start_panel_fall(part);
}

// Ids that match no screw are skipped, so they cannot keep a panel in place.
int Main::_part_remaining_screws(const PartData& part) const {
    int n = 0;
    for (int id : part.screw_ids)
        if (id >= 0 && id < static_cast<int>(screws.size()) &&
            !screws[static_cast<std::size_t>(id)].removed)
            ++n;
    return n;
}

// A panel shows once its parent is removed. A negative parent_id means it has no parent, and an id
// past the end of parts is treated the same way.
bool Main::_part_can_show(const PartData& part) const {
    if (part.removed) return false;
    if (part.parent_id < 0) return true;
    if (part.parent_id >= static_cast<int>(parts.size())) return true;
    return parts[static_cast<std::size_t>(part.parent_id)].removed;
}

// Panels are handled before screws because a screw's visibility is derived from its panel's
// visible_now. Only panels whose state changes are touched, so one already showing does not pop in
// again. Each screw with a node needs a part_id that indexes parts.
void Main::_update_all_visibility(bool instant) {
    for (auto& part : parts) {
        const bool can_show = _part_can_show(part);
        if (can_show && !part.visible_now)
            _show_part(part, instant);
        else if (!can_show && part.visible_now)
            _hide_part(part);
    }
    for (auto& screw : screws) {
        if (!screw.node) continue;
        const PartData& part = parts[static_cast<std::size_t>(screw.part_id)];
        _set_node_visible(screw.node, part.visible_now && !part.removed && !screw.removed);
    }
}

void Main::_show_part(PartData& part, bool instant) {
    // The flag changes even without a node, so the rules work the same with no display attached.
    part.visible_now = true;
    if (part.node) _pop_in_part(part, instant);
}

void Main::_hide_part(PartData& part) {
    part.visible_now = false;
    _set_node_visible(part.node, false);
}

// Ends the level at the first check that finds no screw left; a level with no screws passes at
// once.
void Main::_check_level_complete() {
    for (const auto& screw : screws)
        if (!screw.removed) return;
    _complete_level();
}

// The total includes removed screws, so with 24 screws, 17 taken and 3 of the rest exposed, the
// text gives 7/24 and 3.
std::string Main::_progress_text() const {
    int remaining = 0;
    int exposed = 0;
    for (const auto& screw : screws) {
        if (screw.removed) continue;
        ++remaining;
        if (_part_exposed(parts[static_cast<std::size_t>(screw.part_id)])) ++exposed;
    }
    return format_text("Screws left: %d/%d  \u2022  Exposed: %d", remaining,
                       static_cast<int>(screws.size()), exposed);
}

}  // namespace kelbix
