#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/mip_level.h"

namespace engine {
namespace {

std::vector<std::uint8_t> picture(int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>((i * 37 + i / 7) % 256);
    return rgba;
}

int texel(const std::vector<std::uint8_t>& rgba, int w, int x, int y, int c) {
    return rgba[static_cast<std::size_t>((y * w + x) * 4 + c)];
}

TEST(MipLevel, SidesHalveRoundingDownToAtLeastOne) {
    struct Case {
        int w, h, want_w, want_h;
    };
    const Case cases[] = {{1080, 1920, 540, 960}, {15, 7, 7, 3}, {1, 9, 1, 4}, {2, 1, 1, 1}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        const auto src = picture(c.w, c.h);
        const MipLevel level = MipLevel::below(src.data(), c.w, c.h);
        EXPECT_EQ(level.width, c.want_w) << c.w << "x" << c.h;
        EXPECT_EQ(level.height, c.want_h) << c.w << "x" << c.h;
        EXPECT_EQ(level.rgba.size(), static_cast<std::size_t>(c.want_w * c.want_h * 4));
    }
}

// Even sides: every texel is the rounded mean of its 2x2 block, in every channel, alpha included.
TEST(MipLevel, EvenSidesAverageTwoByTwoBlocks) {
    const int w = 6, h = 4;
    const auto src = picture(w, h);
    const MipLevel level = MipLevel::below(src.data(), w, h);
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                const int sum = texel(src, w, 2 * x, 2 * y, c) + texel(src, w, 2 * x + 1, 2 * y, c) +
                                texel(src, w, 2 * x, 2 * y + 1, c) + texel(src, w, 2 * x + 1, 2 * y + 1, c);
                EXPECT_NEAR(texel(level.rgba, level.width, x, y, c), sum / 4.0, 0.5) << x << "," << y << "," << c;
            }
        }
    }
}

// Odd sides sample between texels at the smaller texel's centre; a flat picture stays flat and a
// ramp stays inside its range, so nothing bleeds in from outside the picture.
TEST(MipLevel, OddSidesKeepFlatPicturesFlatAndRampsInRange) {
    const int w = 7, h = 5;
    std::vector<std::uint8_t> flat(static_cast<std::size_t>(w * h * 4), 0);
    std::vector<std::uint8_t> ramp(flat.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) {
                flat[static_cast<std::size_t>((y * w + x) * 4 + c)] = 200;
                ramp[static_cast<std::size_t>((y * w + x) * 4 + c)] = static_cast<std::uint8_t>(x * 40);
            }
        }
    }
    const MipLevel f = MipLevel::below(flat.data(), w, h);
    for (std::uint8_t v : f.rgba) EXPECT_EQ(v, 200);
    const MipLevel r = MipLevel::below(ramp.data(), w, h);
    ASSERT_EQ(r.width, 3);
    // Centres of the 3 texels fall at 7/6, 7/2 and 35/6 texels of the 7: between 0.67..1.67 etc.
    const double centres[] = {7.0 / 6.0 - 0.5, 3.5 - 0.5, 35.0 / 6.0 - 0.5};
    for (int x = 0; x < 3; ++x) {
        EXPECT_NEAR(texel(r.rgba, 3, x, 1, 0), centres[x] * 40.0, 1.0) << x;
    }
}

}  // namespace
}  // namespace engine
