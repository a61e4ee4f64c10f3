#pragma once

#include <cstdint>

namespace engine {

// Progress curves: the share of the way from start to end value at an elapsed fraction t.
enum class Ease : std::uint8_t {
    Linear,
    QuadIn,   // t², slow start and fast end
    BackOut,  // Penner's back-out (s = 1.70158): passes the end by about 10 % and settles on it
};

// t is clamped to [0, 1]; every curve gives 0 at 0 and 1 at 1.
float apply_ease(Ease ease, float t);

}  // namespace engine
