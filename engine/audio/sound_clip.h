#pragma once

#include <vector>

namespace engine {

// One mono sound at the rate of the mixer that plays it; samples lie in -1 to 1.
struct SoundClip {
    std::vector<float> samples;
};

}  // namespace engine
