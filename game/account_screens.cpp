// The account screens: sign-in, register, cloud tools.
#include "game/main.h"

namespace kelbix {

void Main::_on_account_pressed() {}

}  // namespace kelbix
