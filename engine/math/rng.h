#pragma once

#include <cstdint>

namespace engine {

// xoshiro256** seeded through SplitMix64. Written out by hand so that a seed gives the same
// sequence on every compiler and standard library, release after release.
class Rng {
public:
    Rng();
    explicit Rng(std::uint64_t seed);

    void set_seed(std::uint64_t seed);
    std::uint64_t next_u64();
    // Uniform in [0, 1): the top 53 bits of one draw.
    double randf();
    // from + (to - from) * randf(); one draw.
    double randf_range(double from, double to);
    // Uniform integer in the inclusive range, unbiased by rejection; always at least one draw,
    // also for a range of a single value. Bounds given the wrong way round are swapped.
    std::int64_t randi_range(std::int64_t from, std::int64_t to);

private:
    std::uint64_t s_[4];
};

}  // namespace engine
