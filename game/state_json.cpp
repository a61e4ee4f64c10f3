/*
 * Builds one JSON snapshot of the running game: money and progress, boxes, parts, screws, image
 * packs, board placement, settings and the service client. It reads from the controller and
 * changes nothing, mixing stored fields with values worked out on the spot, such as the current
 * penalty and the marks. Keys come out in the order they are assigned here, because ordered_json
 * does not sort them. Two entries depend on the scene: a screw's "screen" and the top-level
 * "board" are left out when the objects behind them do not exist, so a reader has to test for
 * them.
 */
#include "game/state_json.h"

#include "engine/os/recording_os_services.h"
#include "engine/scene/camera.h"

namespace kelbix {

namespace {

using nlohmann::ordered_json;

ordered_json vec(const Vector& v) { return ordered_json::array({v.x, v.y, v.z}); }

ordered_json color(const Color& c) { return ordered_json::array({c.r, c.g, c.b, c.a}); }

ordered_json fvec(glm::vec3 v) { return ordered_json::array({v.x, v.y, v.z}); }

}  // namespace

ordered_json state_json(const Main& m) {
    ordered_json s;
    s["current_level"] = m.current_level;
    s["money"] = m.money;
    s["debt_balance"] = m.debt_balance;
    s["moves"] = m.moves;
    s["base_reward"] = m.base_reward;
    s["wrong_tap_penalty_total"] = m.wrong_tap_penalty_total;
    s["busy"] = m.busy;
    s["level_complete"] = m.level_complete;
    // Started as an explicit array so that no cleared levels print as [] and not as null. The
    // lists below do the same.
    ordered_json cleared = ordered_json::array();
    for (const auto& entry : m.completed_level_ids) {
        // An entry holds either a number or a text, and its JSON type follows: level 3 is written
        // as 3, while a named level is written as a string.
        if (const int* n = std::get_if<int>(&entry))
            cleared.push_back(*n);
        else
            cleared.push_back(std::get<std::string>(entry));
    }
    s["completed_level_ids"] = cleared;
    s["current_penalty"] = m._current_penalty();
    s["next_level_debt_preview"] = m._next_level_debt_preview();
    s["progress_text"] = m._progress_text();
    // Some keys differ from the member they are filled from: this one comes from last_message, and
    // "complete_panel_visible" below from complete_shown. Readers depend on the key, so renaming
    // the member must not change it.
    s["message"] = m.last_message;
    s["complete_panel_visible"] = m.complete_shown;
    s["complete_text"] = m.complete_text;

    ordered_json slots = ordered_json::array();
    for (const auto& slot : m.slots) {
        // A braced list whose entries are all pairs starting with a text becomes a JSON object. An
        // entry of another shape would turn the whole slot into an array.
        slots.push_back({{"index", slot.index},
                         {"unlocked", slot.unlocked},
                         {"color_name", slot.color_name},
                         {"capacity", slot.capacity},
                         {"filled", slot.filled},
                         {"penalty", slot.penalty},
                         {"mark", m._slot_mark(slot)}});
    }
    s["slots"] = slots;

    ordered_json parts = ordered_json::array();
    for (const auto& p : m.parts) {
        parts.push_back({{"id", p.id},
                         {"parent_id", p.parent_id},
                         {"layer", p.layer},
                         {"grid_row", p.grid_row},
                         {"grid_col", p.grid_col},
                         {"pos", vec(p.pos)},
                         {"size", vec(p.size)},
                         {"angle_deg", p.angle_deg},
                         {"mat_color", color(p.mat_color)},
                         {"screw_ids", p.screw_ids},
                         {"visible_now", p.visible_now},
                         {"removed", p.removed}});
    }
    s["parts"] = parts;

    ordered_json screws = ordered_json::array();
    for (const auto& w : m.screws) {
        ordered_json screw = {{"id", w.id},
                              {"part_id", w.part_id},
                              {"color_name", w.color_name},
                              {"local_offset", vec(w.local_offset)},
                              {"removed", w.removed},
                              {"mark", m._screw_mark(w)}};
        // The point is in pixels of the current view, so it changes with the view size and the
        // board's rotation. It is given without testing whether the screw is covered or outside
        // the view, so having a point does not mean the screw can be tapped.
        if (w.node && m.camera) {
            const glm::vec2 p = m.camera->world_to_screen(w.node->world_position(), m.platform().view_size_px);
            screw["screen"] = ordered_json::array({p.x, p.y});
        }
        screws.push_back(std::move(screw));
    }
    s["screws"] = screws;

    // Image content: the registry, the background list and the gallery.
    s["current_level_image_path"] = m.current_level_image_path;
    s["background_image_paths"] = m.background_image_paths;
    ordered_json packs = ordered_json::array();
    for (const auto& pack : m.image_packs) {
        packs.push_back({{"id", pack.id},
                         {"title", pack.title},
                         {"folder", pack.folder},
                         {"price_label", pack.price_label},
                         {"unlocked", pack.unlocked},
                         {"active", pack.active},
                         {"image_paths", pack.image_paths}});
    }
    s["image_packs"] = packs;
    s["saved_unlocked_pack_ids"] = m.saved_unlocked_pack_ids;
    s["saved_active_pack_ids"] = m.saved_active_pack_ids;
    s["discovered_image_paths"] = m.discovered_image_paths;
    s["saved_gallery_paths"] = m.saved_gallery_paths;
    s["gallery_slots"] = m.gallery_slots;

    if (m.board_root) {
        s["board"] = {{"position", fvec(m.board_root->position())},
                      {"rotation", fvec(m.board_root->rotation_degrees())},
                      {"scale", fvec(m.board_root->scale())}};
    }

    // The volume is the chosen percentage even while sound is off; the silence shows in "sound"
    // alone.
    s["settings"] = {{"sound", m.settings.sound()},
                     {"volume", m.settings.volume()},
                     {"colour_marks", m.settings.colour_marks()}};

    // The service client; the sign-in token itself is never printed.
    s["qw_token_present"] = !m.qw_token.empty();
    s["qw_email"] = m.qw_email;
    s["qw_display_name"] = m.qw_display_name;
    s["qw_last_status"] = m.qw_last_status;
    s["qw_last_http_code"] = m.qw_last_http_code;
    s["qw_last_url"] = m.qw_last_url;
    s["qw_last_response_excerpt"] = m.qw_last_response_excerpt;
    s["qw_pending_request"] = m.qw_pending_request;
    s["qw_download_queue"] = m.qw_download_queue;
    s["qw_use_query_routes"] = m.qw_use_query_routes;
    // The cast gives null for any other kind of OS services, and "opened_urls" is then an empty
    // list, so the key is present either way.
    const auto* recording = dynamic_cast<const engine::RecordingOsServices*>(m.platform().os);
    // Copied without clearing, so two snapshots in a row repeat the same names. The board keeps
    // 64, and a 65th sound pushes out the oldest.
    s["sounds_played"] = m.sound_board.sounds_played();
    s["opened_urls"] = recording ? recording->opened_urls : std::vector<std::string>();
    return s;
}

}  // namespace kelbix
