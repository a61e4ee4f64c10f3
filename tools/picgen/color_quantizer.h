#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace picgen {

// Reduces an RGB picture to a palette of at most 256 colours (median cut), for 8-bit BMP files
// that are a third the size of true-colour ones.
class ColorQuantizer {
public:
    struct Result {
        std::vector<std::array<std::uint8_t, 3>> palette;
        std::vector<std::uint8_t> indices;  // one per pixel, row by row
    };

    // `rgb` holds width * height * 3 bytes.
    static Result quantize(const std::vector<std::uint8_t>& rgb, int width, int height);
};

}  // namespace picgen
