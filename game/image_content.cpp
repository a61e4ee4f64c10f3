// Image packs, the level background and the gallery of discovered images.
#include "game/main.h"

namespace kelbix {

void Main::_scan_background_images() {}

void Main::_create_background_plane() {}

void Main::_apply_level_background(int) {}

void Main::_on_viewport_resized() {}

void Main::_mark_current_image_discovered() {}

void Main::_update_save_image_button() {}

void Main::_update_view_image_button() {}

void Main::_on_view_current_image_pressed() {}

void Main::_on_save_current_image_pressed() {}

}  // namespace kelbix
