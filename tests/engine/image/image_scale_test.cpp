// Reduced sizes keep a picture's aspect; reduced pixels are the average of what they cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/image/image_scale.h"

namespace engine {
namespace {

TEST(FitWithin, ReducesToTheBoxKeepingTheAspect) {
    struct Case {
        const char* name;
        int width, height, max_w, max_h;
        int want_w, want_h;
    };
    // A limit of 0 leaves that side free. 3001 x 1999 at 960 wide would be 639.47 high, so 639.
    // 640 x 480 at 100 high would be 133.33 wide; 132 x 99 is exactly 4:3 and is preferred to 133
    // x 100. The slivers would shrink to a fraction of a pixel and are held at 1.
    const Case cases[] = {
        {"photograph behind a turned phone", 4000, 3000, 1920, 1920, 1920, 1440},
        {"photograph as a thumbnail", 4000, 3000, 224, 168, 224, 168},
        {"portrait photograph", 3000, 4000, 1920, 1920, 1440, 1920},
        {"small picture is never enlarged", 1024, 1024, 1920, 1920, 1024, 1024},
        {"exactly the box", 1920, 1080, 1920, 1080, 1920, 1080},
        {"no whole ratio nearby: half a pixel at most", 3001, 1999, 960, 960, 960, 639},
        {"whole ratio just inside wins over a rounded one", 640, 480, 0, 100, 132, 99},
        {"sliver stays one pixel wide", 1, 5000, 100, 100, 1, 100},
        {"sliver stays one pixel high", 5000, 1, 100, 100, 100, 1},
        {"free sides", 300, 200, 0, 0, 300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelSize got = fit_within(c.width, c.height, c.max_w, c.max_h);
        EXPECT_EQ(got.width, c.want_w);
        EXPECT_EQ(got.height, c.want_h);
        // With a free side the source itself is the bound, as nothing may be enlarged.
        EXPECT_LE(got.width, c.max_w > 0 ? c.max_w : c.width);
        EXPECT_LE(got.height, c.max_h > 0 ? c.max_h : c.height);
        // The aspect is off by at most half a pixel of the shorter side.
        const double aspect = static_cast<double>(c.width) / c.height;
        const double got_aspect = static_cast<double>(got.width) / got.height;
        const int shorter = std::min(got.width, got.height);
        // A side held at one pixel cannot keep the aspect, so slivers are left out.
        if (shorter > 1) {
            EXPECT_NEAR(got_aspect / aspect, 1.0, 0.5 / shorter + 1e-12);
        }
    }
}

// Builds a picture one pixel high; each inner list is one pixel as red, green, blue and alpha.
std::shared_ptr<Image> row_of(std::vector<std::vector<std::uint8_t>> pixels) {
    std::vector<std::uint8_t> rgba;
    for (const auto& p : pixels) rgba.insert(rgba.end(), p.begin(), p.end());
    return Image::make(static_cast<int>(pixels.size()), 1, std::move(rgba));
}

TEST(Downscaled, AveragesTheCoveredAreaWeightedByAlpha) {
    struct Case {
        const char* name;
        std::shared_ptr<Image> source;
        int width, height;
        std::vector<std::uint8_t> want;
    };
    // Three into two: each result covers 1.5 pixels, so the first is (0 + 90 / 2) / 1.5 = 30 and
    // the second (90 / 2 + 180) / 1.5 = 150. With alpha, the colour is weighted and stays 200,
    // while the alpha averages to 127.5 and rounds to 128.
    const Case cases[] = {
        {"halves", row_of({{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}}), 2, 1,
         {255, 0, 0, 255, 0, 0, 255, 255}},
        {"three into two: a third of the middle pixel each",
         row_of({{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}}), 2, 1,
         {30, 30, 30, 255, 150, 150, 150, 255}},
        {"a transparent pixel lends no colour", row_of({{200, 0, 0, 255}, {0, 255, 0, 0}}), 1, 1,
         {200, 0, 0, 128}},
        {"a column of two rows", Image::make(1, 2, {10, 20, 30, 255, 30, 40, 50, 255}), 1, 1, {20, 30, 40, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageRef got = downscaled(c.source, c.width, c.height);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->width, c.width);
        EXPECT_EQ(got->height, c.height);
        EXPECT_EQ(got->rgba, c.want);
    }
}

TEST(Downscaled, KeepsItsOwnSizeAndRefusesToEnlarge) {
    const ImageRef image = Image::make(4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 7));
    // An unchanged size gives back the same image, not a copy.
    EXPECT_EQ(downscaled(image, 4, 2), image);
    EXPECT_FALSE(downscaled(image, 5, 2));
    EXPECT_FALSE(downscaled(image, 4, 0));
    EXPECT_FALSE(downscaled(nullptr, 1, 1));
    EXPECT_FALSE(downscaled(Image::make(4, 2, {}), 1, 1)) << "pixels missing";
}

}  // namespace
}  // namespace engine
