// Start-up, level starts, cleared levels, settling a cleared level and the navigation buttons.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "game/main.h"

namespace kelbix {

// Carries a level from its start to its payout. The navigation handlers all end in _start_level,
// which resets the per-level state, rebuilds the board and boxes from the level number and saves.
// _complete_level takes the penalties gathered in debt_balance, wrong_tap_penalty_total and the
// slots out of money, and leaves half of them as debt_balance for the next level.
std::string format_text(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // vsnprintf uses up the list it is given, so the measuring pass gets a copy and the writing
    // pass the original.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A formatting error gives a negative length, which ends as an empty string.
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    va_end(args);
    return out;
}

Main::Main(Platform& platform) : platform_(platform) {}

void Main::_on_startup() {
    // The palette has to be filled before _start_level: the generator draws from at least three
    // colours, even if the palette were empty.
    _init_palette();
    _qw_setup();
    _load_progress();
    _load_settings();
    _build_world();
    _build_ui();
    _start_level(current_level);
}

void Main::_start_level(int level_num, bool force_restart) {
    current_level = std::clamp(level_num, 1, max_level);
    moves = 0;
    busy = false;
    level_complete = false;
    dragging_board = false;
    drag_started_on_screw = false;
    drag_total = 0.0;
    wrong_tap_penalty_total = 0;
    // Letting go of the former token before the board is cleared makes weak pointers to it expire,
    // so late animation calls can tell their board is gone.
    level_token_ = std::make_shared<int>(current_level);
    _set_complete_panel_visible(false);
    _clear_board();
    _apply_level_background(current_level);
    _generate_level(current_level);
    _create_slots();
    _update_all_visibility(true);
    _assign_initial_boxes();
    _fit_board_to_view();
    // A cleared level is generated in full first and only then marked as removed, so its parts and
    // screws exist in both branches.
    if (_is_level_completed(current_level) && !force_restart) {
        _show_completed_level_state();
    } else {
        _update_ui();
        _show_message(
            format_text("Level %d ready. Tap exposed screws matching the top boxes.", current_level),
            1.8);
    }
    // Starting a level is no progress: the cloud copy, maybe newer from another device, stays.
    _save_progress(CloudUpload::Skip);
}

// An entry matches as a number or as its exact decimal text: 7 and "7" both stand for level 7,
// "07" does not.
bool Main::_is_level_completed(int level_num) const {
    const std::string text = std::to_string(level_num);
    for (const auto& entry : completed_level_ids) {
        if (const int* n = std::get_if<int>(&entry); n && *n == level_num) return true;
        if (const std::string* s = std::get_if<std::string>(&entry); s && *s == text) return true;
    }
    return false;
}

void Main::_mark_level_completed(int level_num) {
    if (!_is_level_completed(level_num)) completed_level_ids.emplace_back(level_num);
}

void Main::_show_completed_level_state() {
    level_complete = true;
    busy = false;
    wrong_tap_penalty_total = 0;
    for (auto& part : parts) {
        part.removed = true;
        _set_node_visible(part.node, false);
    }
    for (auto& screw : screws) {
        screw.removed = true;
        _set_node_visible(screw.node, false);
    }
    _update_ui();
    _set_complete_panel_text(format_text(
        "Level %d already cleared.\nUse Restart to replay it.\nCash: $%d", current_level, money));
    _update_save_image_button();
    _update_view_image_button();
    _set_complete_panel_visible(true);
    _show_message("Completed level. Press Restart to redo it.", 1.8);
}

// Locked slots and the first two cost nothing. A debt of 20, wrong taps of 20 and an unlocked slot
// 3 with a penalty of 50 give 90.
int Main::_current_penalty() const {
    int total = add_dollars(debt_balance, wrong_tap_penalty_total);
    for (const auto& slot : slots)
        if (slot.unlocked && slot.index >= 2) total = add_dollars(total, slot.penalty);
    return total;
}

int Main::_next_level_debt_preview() const { return floor_half(_current_penalty()); }

void Main::_complete_level() {
    level_complete = true;
    _mark_level_completed(current_level);
    // Taken before debt_balance and wrong_tap_penalty_total are overwritten, as both are part of
    // it. With 100 in cash, a reward of 115 and 90 due, money becomes 125 and the next debt 45.
    const int debt_due = _current_penalty();
    const int next_debt = floor_half(debt_due);
    money = subtract_dollars(add_dollars(money, base_reward), debt_due);
    debt_balance = next_debt;
    wrong_tap_penalty_total = 0;
    _mark_current_image_discovered();
    // Clearing level 12 saves 13 as the level to resume; the last level resumes at itself.
    const int resume = current_level < max_level ? current_level + 1 : current_level;
    _save_progress_level(resume);
    _update_ui();
    _set_complete_panel_text(format_text(
        "Level cleared!\nReward: +$%d\nDebt paid: -$%d\nNext level debt: $%d\nCash: $%d", base_reward,
        debt_due, debt_balance, money));
    _update_save_image_button();
    sound_board.play(Sound::LevelCleared);
    _set_complete_panel_visible(true);
    _show_message("Reward added, full debt paid, half rolls forward.", 2.0);
}

void Main::_on_level_down() { _start_level(std::clamp(current_level - 1, 1, max_level)); }

// The forced start brings a cleared level back playable, and clearing it again pays base_reward
// again.
void Main::_on_restart() { _start_level(current_level, true); }

void Main::_on_level_up() { _start_level(std::clamp(current_level + 1, 1, max_level)); }

void Main::_on_next_level() { _on_level_up(); }

}  // namespace kelbix
