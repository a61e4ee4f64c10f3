// The heads-up display: box panels, the message line, the bottom bar and the completion panel.
#include "game/main.h"

namespace kelbix {

void Main::_build_ui() {}

engine::Control* Main::_create_slot_panel(BoxSlot&) { return nullptr; }

void Main::_clear_slot_panels() {}

void Main::_update_slot_ui(BoxSlot&) {}

void Main::_pulse_slot(BoxSlot&) {}

void Main::_update_ui() {}

void Main::_show_message(const std::string& text, double seconds) {
    last_message = text;
    last_message_seconds = seconds;
}

void Main::_set_complete_panel_text(const std::string& text) { complete_text = text; }

void Main::_set_complete_panel_visible(bool visible) { complete_shown = visible; }

}  // namespace kelbix
