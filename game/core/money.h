#pragma once

namespace kelbix {

// Half of a whole number of dollars, rounded down (also below zero).
constexpr int floor_half(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace kelbix
