#pragma once

#include <climits>

namespace kelbix {

// Half of a whole number of dollars, rounded down (also below zero).
constexpr int floor_half(int value) { return value >= 0 ? value / 2 : -((-(value + 1)) / 2) - 1; }

// Sums of dollars stop at the ends of the range: a loaded balance may sit at either end, and
// wrapping would turn a fortune into a debt.
constexpr int add_dollars(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT_MAX : INT_MIN;
}

constexpr int subtract_dollars(int a, int b) {
  int difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? INT_MAX : INT_MIN;
}

}  // namespace kelbix
