// The progress file in the user data folder.
#include "game/main.h"

namespace kelbix {

void Main::_load_progress() {}

void Main::_save_progress() {}

void Main::_save_progress_level(int) {}

}  // namespace kelbix
