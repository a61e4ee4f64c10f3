/*
 * Plays a level greedily through the game's own handlers, reading the state afresh after each
 * move. A matching screw comes first, and a box is opened only when no screw can go.
 */
#include "apps/survey/simple_player.h"

namespace kelbix {

int next_playable_screw(const Main& m) {
    for (const auto& screw : m.screws) {
        if (screw.removed) continue;
        if (!m._part_exposed(m.parts[static_cast<std::size_t>(screw.part_id)])) continue;
        if (m._find_matching_slot(screw.color_name) >= 0) return screw.id;
    }
    return -1;
}

PlayResult play_simple(Main& m) {
    PlayResult result;
    // Every move removes a screw, so the screw count bounds the loop.
    const std::size_t limit = m.screws.size() + m.slots.size() + 1;
    // Opening a box takes a step too, so slots count towards the limit: 30 screws and 5 slots
    // allow 36 steps.
    for (std::size_t step = 0; step < limit && !m.level_complete; ++step) {
        const int id = next_playable_screw(m);
        if (id >= 0) {
            m._attempt_remove_screw(id);
            ++result.moves;
            continue;
        }
        int closed = -1;
        for (const auto& slot : m.slots) {
            if (!slot.unlocked) {
                closed = slot.index;
                break;
            }
        }
        if (closed < 0) break;  // stuck
        m._on_unlock_slot(closed);
        ++result.boxes_opened;
    }
    result.cleared = m.level_complete;
    return result;
}

}  // namespace kelbix
