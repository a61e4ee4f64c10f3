#pragma once

namespace kelbix {

// What the controller gets from the platform it runs on. Pieces that a run may lack (a display,
// the network) are pointers and stay null there; the rules work without them.
struct Platform {
};

}  // namespace kelbix
