#pragma once

#include <cstdint>

namespace picgen {

// PCG32 seeded through SplitMix64: the same seed draws the same picture on every compiler.
class Rng {
public:
    explicit Rng(std::uint64_t seed);

    std::uint32_t next_u32();
    // Uniform in [0, 1) from the top 53 bits of two draws.
    double uniform();
    double range(double lo, double hi);
    // Uniform integer in [0, n), without modulo bias; 0 when n <= 0.
    int below(int n);
    bool chance(double probability);

private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 0;
};

std::uint64_t split_mix64(std::uint64_t& state);

}  // namespace picgen
