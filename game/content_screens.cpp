// The shared content menu with the Packs and Gallery screens, and the image preview.
#include "game/main.h"

namespace kelbix {

void Main::_build_content_menu_panel() {}

void Main::_build_image_preview_panel() {}

void Main::_on_packs_pressed() {}

void Main::_on_gallery_pressed() {}

}  // namespace kelbix
