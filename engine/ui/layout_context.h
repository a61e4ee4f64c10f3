#pragma once

#include <cstdint>

#include "engine/ui/draw_list.h"

namespace engine {

// What a layout pass hands to every control: the text metrics, and a pass number that keys the
// per-pass caches of minimum sizes.
struct LayoutContext {
    const TextMeasurer& measurer;
    std::uint64_t pass = 0;
};

}  // namespace engine
