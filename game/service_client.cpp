// The client of the account service.
#include "game/main.h"

namespace kelbix {

void Main::_qw_setup() {}

}  // namespace kelbix
