#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// One mipmap level of an RGBA8 picture made on the CPU: software GL spends longer building a
// full-screen picture's mipmaps than drawing a frame, and the first frame waits for it.
struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // The level below a `width` x `height` one (each side halved, rounded down, at least 1), as a
    // linear-filtered blit makes it: every texel samples the level above bilinearly at its own
    // centre, so even sides average blocks of 2x2.
    static MipLevel below(const std::uint8_t* rgba, int width, int height);
};

}  // namespace engine
