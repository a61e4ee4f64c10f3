#include <algorithm>

#include <gtest/gtest.h>

#include "engine/anim/ease.h"

namespace engine {
namespace {

TEST(Ease, ValuesAtStartMiddleAndEnd) {
    struct Case {
        Ease ease;
        float at_half;
    };
    // Back-out at one half: u = −0.5, u²·((s + 1)·u + s) + 1 with s = 1.70158.
    const Case cases[] = {{Ease::Linear, 0.5f}, {Ease::QuadIn, 0.25f}, {Ease::BackOut, 1.0876975f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_FLOAT_EQ(apply_ease(c.ease, 0.0f), 0.0f);
        EXPECT_NEAR(apply_ease(c.ease, 0.5f), c.at_half, 1e-6f);
        EXPECT_FLOAT_EQ(apply_ease(c.ease, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ(apply_ease(c.ease, 1.5f), 1.0f);
    }
}

TEST(Ease, BackOutOvershootsByTenPercent) {
    float peak = 0.0f;
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, apply_ease(Ease::BackOut, static_cast<float>(i) / 1000.0f));
    EXPECT_NEAR(peak, 1.1f, 1e-3f);
    // Quadratic-in starts slowly: a quarter of the way through it has covered 1/16.
    EXPECT_FLOAT_EQ(apply_ease(Ease::QuadIn, 0.25f), 0.0625f);
}

}  // namespace
}  // namespace engine
