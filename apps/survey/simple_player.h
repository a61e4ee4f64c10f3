#pragma once

#include "game/main.h"

namespace kelbix {

struct PlayResult {
    int moves = 0;
    int boxes_opened = 0;
    bool cleared = false;
};

// The lowest exposed remaining screw whose colour has an open box, or -1.
int next_playable_screw(const Main& main);

// Plays the current level as a simple player would: take the lowest exposed screw whose colour
// has an open box; when there is none, open the next closed box; stop when stuck. Needs a run
// without scene objects, where every move finishes inside its tap.
PlayResult play_simple(Main& main);

}  // namespace kelbix
