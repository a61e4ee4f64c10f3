/*
 * Halves an RGBA8 picture by bilinear sampling. MipLevel::below works out one Tap per output
 * column and one per output row, then blends four source texels for each output texel in integers,
 * which keeps floating point out of the pixel loop. The source rows must follow one another
 * without padding.
 */
#include "engine/render/mip_level.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

namespace {

// Where a texel of the smaller side samples the larger one: two neighbours and the weight of the
// second.
struct Tap {
    int a = 0;
    int b = 0;
    int weight = 0;  // of b, in 1/256
};

// Output centres are mapped into source coordinates: from 5 to 2, i = 0 lands at 0.5 * 2.5 - 0.5 =
// 0.75, giving texels 0 and 1 with weight 192 for the second. An exact halving gives weight 128.
// For a side of 1, both indices clamp to 0.
std::vector<Tap> taps(int from, int to) {
    std::vector<Tap> out(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(from) / static_cast<double>(to);
    for (int i = 0; i < to; ++i) {
        const double u = (static_cast<double>(i) + 0.5) * scale - 0.5;
        const double base = std::floor(u);
        Tap& t = out[static_cast<std::size_t>(i)];
        t.a = std::clamp(static_cast<int>(base), 0, from - 1);
        t.b = std::clamp(static_cast<int>(base) + 1, 0, from - 1);
        t.weight = static_cast<int>(std::lround((u - base) * 256.0));
    }
    return out;
}

}  // namespace

MipLevel MipLevel::below(const std::uint8_t* rgba, int width, int height) {
    MipLevel level;
    level.width = std::max(1, width / 2);
    level.height = std::max(1, height / 2);
    level.rgba.resize(static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height) * 4);
    const std::vector<Tap> across = taps(width, level.width);
    const std::vector<Tap> down = taps(height, level.height);
    const auto row = static_cast<std::size_t>(width) * 4;
    std::uint8_t* out = level.rgba.data();
    for (const Tap& ty : down) {
        const std::uint8_t* top = rgba + static_cast<std::size_t>(ty.a) * row;
        const std::uint8_t* bottom = rgba + static_cast<std::size_t>(ty.b) * row;
        const int wy = ty.weight;
        for (const Tap& tx : across) {
            const std::size_t l = static_cast<std::size_t>(tx.a) * 4;
            const std::size_t r = static_cast<std::size_t>(tx.b) * 4;
            const int wx = tx.weight;
            for (std::size_t c = 0; c < 4; ++c) {
                const int upper = top[l + c] * (256 - wx) + top[r + c] * wx;
                const int lower = bottom[l + c] * (256 - wx) + bottom[r + c] * wx;
                // The two blends scale by 256 * 256, so v peaks at 255 * 65536 = 16711680 and fits
                // an int; the half added below makes the shift round to nearest.
                const int v = upper * (256 - wy) + lower * wy;
                *out++ = static_cast<std::uint8_t>((v + (1 << 15)) >> 16);
            }
        }
    }
    return level;
}

}  // namespace engine
