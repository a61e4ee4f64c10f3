/*
 * Expands a seed into four state words, and every draw, whether real or integer, advances that
 * state through next_u64. The same seed and the same order of calls therefore repeat the same
 * results.
 */
#include "engine/math/rng.h"

namespace engine {

namespace {

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Rng::Rng() : Rng(0) {}

Rng::Rng(std::uint64_t seed) { set_seed(seed); }

void Rng::set_seed(std::uint64_t seed) {
    std::uint64_t sm = seed;
    // Each call advances sm, so the words differ and even seed 0 avoids the all-zero state, which
    // would yield zeros forever.
    for (auto& word : s_) word = splitmix64(sm);
}

std::uint64_t Rng::next_u64() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    // Taken before s_[1] is overwritten below.
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double Rng::randf() { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }

double Rng::randf_range(double from, double to) { return from + (to - from) * randf(); }

std::int64_t Rng::randi_range(std::int64_t from, std::int64_t to) {
    if (from > to) {
        const std::int64_t t = from;
        from = to;
        to = t;
    }
    const std::uint64_t span = static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from) + 1;
    if (span == 0) return static_cast<std::int64_t>(next_u64());  // the full 64-bit range
    // Reject the low values that would make some remainders more likely than others.
    const std::uint64_t threshold = (0 - span) % span;
    // For span 10 the threshold is 6: dropping draws 0 to 5 leaves a count divisible by 10.
    for (;;) {
        const std::uint64_t r = next_u64();
        if (r >= threshold)
            return static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + r % span);
    }
}

}  // namespace engine
