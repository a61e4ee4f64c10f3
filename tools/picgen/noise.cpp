/*
 * Turns a seed and a position into repeatable pseudo-random values. An integer hash of lattice
 * points drives both the per-cell values and the choice of gradient directions; gradient() blends
 * four corners into one smooth octave, and fbm() and ridged() sum such octaves at rising
 * frequency. The seed is mixed in once by the constructor and nothing changes afterwards, so equal
 * inputs give equal results.
 */
#include "tools/picgen/noise.h"

#include <algorithm>
#include <cmath>

namespace picgen {

namespace {

// Quintic ease from 0 to 1 whose slope and curvature vanish at both ends, which hides creases at
// cell borders; fade(0.5) is 0.5.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Twelve evenly spread gradient directions keep the lattice from showing.
constexpr double GRADIENTS[12][2] = {
    {1.0, 0.0},   {0.866, 0.5},  {0.5, 0.866},   {0.0, 1.0},   {-0.5, 0.866},  {-0.866, 0.5},
    {-1.0, 0.0},  {-0.866, -0.5}, {-0.5, -0.866}, {0.0, -1.0}, {0.5, -0.866}, {0.866, -0.5},
};

}  // namespace

Noise::Noise(std::uint64_t seed) : seed_(seed * 0x2545f4914f6cdd1dull + 0x632be59bd9b4e019ull) {}

std::uint64_t Noise::hash(std::int64_t ix, std::int64_t iy) const {
    std::uint64_t h = seed_ ^ (static_cast<std::uint64_t>(ix) * 0x9e3779b97f4a7c15ull);
    h ^= static_cast<std::uint64_t>(iy) * 0xc2b2ae3d27d4eb4full;
    h = (h ^ (h >> 31)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 29)) * 0x94d049bb133111ebull;
    return h ^ (h >> 32);
}

double Noise::cell_value(std::int64_t ix, std::int64_t iy) const {
    // Dropping 11 bits leaves 53, which a double holds exactly, so the largest result is 1 - 2^-53
    // and never 1.0.
    return static_cast<double>(hash(ix, iy) >> 11) * 0x1.0p-53;
}

double Noise::gradient(double x, double y) const {
    // floor, not truncation, keeps cells uniform below zero: x = -0.25 gives cell -1 and offset
    // 0.75.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx);
    const auto iy = static_cast<std::int64_t>(fy);
    const double dx = x - fx;
    const double dy = y - fy;
    auto corner = [&](std::int64_t cx, std::int64_t cy, double ox, double oy) {
        const double* g = GRADIENTS[hash(cx, cy) % 12u];
        return g[0] * ox + g[1] * oy;
    };
    const double n00 = corner(ix, iy, dx, dy);
    const double n10 = corner(ix + 1, iy, dx - 1.0, dy);
    const double n01 = corner(ix, iy + 1, dx, dy - 1.0);
    const double n11 = corner(ix + 1, iy + 1, dx - 1.0, dy - 1.0);
    const double u = fade(dx);
    const double v = fade(dy);
    const double top = n00 + (n10 - n00) * u;
    const double bottom = n01 + (n11 - n01) * u;
    return (top + (bottom - top) * v) * 1.4;
}

double Noise::fbm(double x, double y, int octaves, double gain) const {
    double sum = 0.0;
    double amplitude = 1.0;
    double total = 0.0;
    double px = x;
    double py = y;
    // Needs at least one octave, or `total` stays 0 and the division yields NaN.
    for (int i = 0; i < octaves; ++i) {
        sum += gradient(px, py) * amplitude;
        total += amplitude;
        amplitude *= gain;
        // Rotate between octaves so the lattices of successive octaves do not line up.
        const double nx = (px * 0.8 - py * 0.6) * 2.02 + 17.3;
        const double ny = (px * 0.6 + py * 0.8) * 2.02 - 9.1;
        px = nx;
        py = ny;
    }
    return 0.5 + 0.5 * sum / total;
}

double Noise::ridged(double x, double y, int octaves) const {
    double sum = 0.0;
    double amplitude = 1.0;
    double total = 0.0;
    double weight = 1.0;
    double px = x;
    double py = y;
    for (int i = 0; i < octaves; ++i) {
        // Crests lie where the gradient noise crosses zero; squaring narrows them.
        double n = 1.0 - std::fabs(gradient(px, py));
        n *= n;
        n *= weight;
        // The next octave is scaled by this one, so detail gathers on crests and valleys stay
        // smooth: a gradient of 0.5 gives n = 0.25 and a weight of 0.4.
        weight = std::clamp(n * 1.6, 0.0, 1.0);
        sum += n * amplitude;
        total += amplitude;
        amplitude *= 0.5;
        const double nx = (px * 0.8 - py * 0.6) * 2.03 + 5.7;
        const double ny = (px * 0.6 + py * 0.8) * 2.03 + 11.2;
        px = nx;
        py = ny;
    }
    return sum / total;
}

}  // namespace picgen
