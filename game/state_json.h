#pragma once

#include <nlohmann/json.hpp>

#include "game/main.h"

namespace kelbix {

// The controller's state for inspection, keyed by its own field names.
nlohmann::ordered_json state_json(const Main& main);

}  // namespace kelbix
