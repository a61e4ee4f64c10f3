// The Settings screen in the content menu, the settings file, and what the settings change on
// the board and in the boxes.
#include "engine/io/file_system.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox.h"
#include "game/main.h"

namespace kelbix {

// Without player files the load returns the defaults, and those are applied just the same, so the
// sound board and the marks agree with the settings from the start.
void Main::_load_settings() {
    settings = Settings::load(_player_files(), engine::join_path(platform_.user_dir, Settings::FILE_NAME));
    _apply_settings();
}

void Main::_save_settings() {
    const engine::FileSystem* files = _player_files();
    if (!files) return;
    // Made before the write, as on a first run the folder may not exist yet.
    files->make_folders(platform_.user_dir);
    // Like the progress file, a failed write is not reported and changes nothing else.
    settings.save(files, engine::join_path(platform_.user_dir, Settings::FILE_NAME));
}

// The sound board keeps its own copy of the switch and the volume, and the marks are drawn on
// screws and boxes, so a change to the settings shows nowhere until this has run. It can be
// repeated freely, since it sets whole values and adds nothing up.
void Main::_apply_settings() {
    sound_board.set_enabled(settings.sound());
    sound_board.set_volume_percent(settings.volume());
    _refresh_screw_faces();
    for (auto& slot : slots) _update_slot_ui(slot);
}

// An empty text stands for no mark, both when marks are off and in the state dump.
std::string Main::_screw_mark(const ScrewData& screw) const {
    return settings.colour_marks() ? colour_marks.mark_for_colour(screw.color_name) : std::string();
}

std::string Main::_slot_mark(const BoxSlot& slot) const {
    // A closed box shows "+", not a colour, whatever colour it holds.
    if (!settings.colour_marks() || !slot.unlocked) return {};
    return colour_marks.mark_for_colour(slot.color_name);
}

void Main::_on_settings_pressed() { _show_settings_menu(); }

// Builds the whole screen anew from the current settings. The handlers below call it after a
// change, so captions and disabled buttons need no updating of their own.
void Main::_show_settings_menu() {
    _open_content_menu("Settings");
    if (!content_menu_vbox) return;

    engine::HBox* sound_row = _add_menu_button_row(*content_menu_vbox, "SoundRow");
    _add_small_menu_button(sound_row, settings.sound() ? "Sound: On" : "Sound: Off", [this] { _on_sound_toggled(); });

    engine::HBox* volume_row = _add_menu_button_row(*content_menu_vbox, "VolumeRow");
    engine::Button* quieter = _add_small_menu_button(volume_row, "Volume \u2212", [this] { _on_volume_step(-1); });
    engine::Label* volume = _add_menu_label(*volume_row, format_text("Volume %d%%", settings.volume()), 16.0f, false);
    volume->set_align(engine::TextAlign::Center, engine::TextAlign::Center);
    volume->set_h_expand(true);
    engine::Button* louder = _add_small_menu_button(volume_row, "Volume +", [this] { _on_volume_step(1); });
    // The volume moves in whole steps, so it lands exactly on 0 and 100 and the button that could
    // go no further is disabled there.
    quieter->set_disabled(settings.volume() <= 0);
    louder->set_disabled(settings.volume() >= Settings::MAX_VOLUME);

    engine::HBox* marks_row = _add_menu_button_row(*content_menu_vbox, "MarksRow");
    _add_small_menu_button(marks_row, settings.colour_marks() ? "Colour marks: On" : "Colour marks: Off",
                           [this] { _on_colour_marks_toggled(); });
}

void Main::_on_sound_toggled() {
    // The switch leaves the volume alone, so turning sound on again brings back the level chosen
    // before.
    settings.set_sound(!settings.sound());
    _save_settings();
    _apply_settings();
    _show_settings_menu();
}

void Main::_on_volume_step(int steps) {
    settings.step_volume(steps);
    _save_settings();
    _apply_settings();
    _show_settings_menu();
}

void Main::_on_colour_marks_toggled() {
    settings.set_colour_marks(!settings.colour_marks());
    _save_settings();
    _apply_settings();
    _show_settings_menu();
}

}  // namespace kelbix
