#pragma once

#include <climits>

#include "game/core/money.h"

namespace kelbix {

// A new player's places, and the count the unlimited gallery sets.
constexpr int STARTING_GALLERY_SLOTS = 3;
constexpr int UNLIMITED_GALLERY_SLOTS = 9999;

// The progress file's count is taken as written (0 or less makes the gallery full). A cloud save
// comes from outside: its count never drops below a new player's, and slots bought past the
// unlimited count stay as bought on every device.
constexpr int MIN_CLOUD_GALLERY_SLOTS = STARTING_GALLERY_SLOTS;
constexpr int MAX_GALLERY_SLOTS = INT_MAX;

// Slots bought on a count that may stand anywhere in the range stop at its ends, as cash does.
constexpr int add_gallery_slots(int slots, int amount) { return add_dollars(slots, amount); }

}  // namespace kelbix
