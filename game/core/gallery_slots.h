#pragma once

#include <climits>

#include "game/core/money.h"

namespace kelbix {

// A new player's places, and the count the unlimited gallery sets.
constexpr int STARTING_GALLERY_SLOTS = 3;
constexpr int UNLIMITED_GALLERY_SLOTS = 9999;

// Every whole number the game holds is a slot count, whether from the progress file, a cloud
// save or a purchase: 0 or less makes the gallery full, and slots bought past the unlimited
// count stay as bought on every device.
constexpr int MIN_GALLERY_SLOTS = INT_MIN;
constexpr int MAX_GALLERY_SLOTS = INT_MAX;

// Slots bought on a count that may stand anywhere in the range stop at its ends, as cash does.
constexpr int add_gallery_slots(int slots, int amount) { return add_dollars(slots, amount); }

}  // namespace kelbix
