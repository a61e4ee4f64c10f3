#pragma once

#include <cstdint>

namespace picgen {

// Seeded 2D gradient noise and its fractal sums. Stateless apart from the seed, so one
// instance can be sampled anywhere in any order.
class Noise {
public:
    explicit Noise(std::uint64_t seed);

    // Single octave, roughly in [-1, 1].
    double gradient(double x, double y) const;
    // Fractal sum normalised to roughly [0, 1].
    double fbm(double x, double y, int octaves, double gain = 0.5) const;
    // Sharp-crested sum for mountain ridges, in [0, 1].
    double ridged(double x, double y, int octaves) const;
    // Hash of a lattice point to [0, 1); handy for per-cell choices.
    double cell_value(std::int64_t ix, std::int64_t iy) const;

private:
    std::uint64_t hash(std::int64_t ix, std::int64_t iy) const;

    std::uint64_t seed_ = 0;
};

}  // namespace picgen
