/*
 * Turns a seed into a repeatable stream of random numbers: the constructor mixes the seed, and the
 * other draws all derive from next_u32(), so adding or reordering draws changes what follows.
 */
#include "tools/picgen/rng.h"

namespace picgen {

std::uint64_t split_mix64(std::uint64_t& state) {
    state += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

Rng::Rng(std::uint64_t seed) {
    std::uint64_t mixer = seed;
    state_ = split_mix64(mixer);
    // Forced odd because a generator modulo a power of two needs an odd increment to reach its
    // full period.
    increment_ = split_mix64(mixer) | 1u;
    next_u32();
}

std::uint32_t Rng::next_u32() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + increment_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a left shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::uniform() {
    const std::uint64_t high = next_u32();
    const std::uint64_t low = next_u32();
    const std::uint64_t bits = ((high << 32) | low) >> 11;
    return static_cast<double>(bits) * 0x1.0p-53;
}

double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

int Rng::below(int n) {
    if (n <= 0) return 0;
    const auto bound = static_cast<std::uint32_t>(n);
    // Reject the low end of the 32-bit range so every residue is equally likely.
    const std::uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        // With n = 6 the threshold is 4, so draws 0 to 3 are retried.
        const std::uint32_t r = next_u32();
        if (r >= threshold) return static_cast<int>(r % bound);
    }
}

bool Rng::chance(double probability) { return uniform() < probability; }

}  // namespace picgen
