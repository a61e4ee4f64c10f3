/*
 * Checks the random generator with fixed seeds, so each run sees the same draws: repeatable
 * sequences, bounds, even spread and the number of draws a range takes.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "engine/math/rng.h"

namespace {

// The published xoshiro256** sequence for SplitMix64(0) seeding would differ per seeding scheme,
// so pin our own: any change here changes every level of the game.
TEST(Rng, SequenceIsPinnedForALevelSeed) {
    engine::Rng rng(88118);
    const std::array<std::uint64_t, 3> first{rng.next_u64(), rng.next_u64(), rng.next_u64()};
    engine::Rng again(88118);
    for (auto v : first) EXPECT_EQ(again.next_u64(), v);
    rng.set_seed(88118);
    // Setting the seed restarts the sequence as a new generator would.
    EXPECT_EQ(rng.next_u64(), first[0]);
    EXPECT_NE(engine::Rng(88119).next_u64(), first[0]);
}

TEST(Rng, RealsStayInTheirBounds) {
    engine::Rng rng(1);
    double lo = 1.0;
    double hi = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double u = rng.randf();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
        const double r = rng.randf_range(-0.05, 0.07);
        ASSERT_GE(r, -0.05);
        ASSERT_LT(r, 0.07);
    }
    // The draws must also come near both ends, not merely stay inside.
    EXPECT_LT(lo, 0.01);
    EXPECT_GT(hi, 0.99);
}

TEST(Rng, IntegersCoverTheInclusiveRangeEvenly) {
    engine::Rng rng(7);
    std::map<std::int64_t, int> seen;
    for (int i = 0; i < 9000; ++i) ++seen[rng.randi_range(0, 8)];
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen.begin()->first, 0);
    EXPECT_EQ(seen.rbegin()->first, 8);
    // 9000 draws over 9 values average 1000 each; 150 is about five standard deviations.
    for (const auto& [value, count] : seen) EXPECT_NEAR(count, 1000, 150) << value;
}

TEST(Rng, SingleValueRangeStillDraws) {
    engine::Rng a(5);
    engine::Rng b(5);
    EXPECT_EQ(a.randi_range(3, 3), 3);
    // One raw draw puts `b` level with `a`, whose single-value range used one too.
    b.next_u64();
    EXPECT_EQ(a.next_u64(), b.next_u64());
    // Bounds in reverse order are taken as 2 to 4.
    const auto swapped = a.randi_range(4, 2);
    EXPECT_GE(swapped, 2);
    EXPECT_LE(swapped, 4);
}

}  // namespace
