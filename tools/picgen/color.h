/*
 * Small colour toolkit: per-channel arithmetic on Rgb, plus the blends and ramps built on it. The
 * arithmetic does not clamp, so sums may leave the 0 to 1 range until a caller limits them.
 * Gradient sampling chains the pieces: it finds the segment around a position, eases the fraction
 * with smoothstep and mixes the two end colours.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace picgen {

// Linear-ish working colour, components nominally in [0, 1] (additive light may overshoot).
struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

// Takes 0xRRGGBB and ignores higher bits: 0xff8000 gives r 1.0, g 128/255 = 0.502 and b 0.
constexpr Rgb hex(std::uint32_t value) {
    return Rgb{static_cast<double>((value >> 16) & 0xffu) / 255.0, static_cast<double>((value >> 8) & 0xffu) / 255.0,
               static_cast<double>(value & 0xffu) / 255.0};
}

inline Rgb operator+(const Rgb& a, const Rgb& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(const Rgb& a, const Rgb& b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(const Rgb& a, const Rgb& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb operator*(const Rgb& a, double s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(double s, const Rgb& a) { return a * s; }
inline Rgb& operator+=(Rgb& a, const Rgb& b) { return a = a + b; }
inline bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

inline double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline double mix(double a, double b, double t) { return a + (b - a) * t; }
inline Rgb mix(const Rgb& a, const Rgb& b, double t) { return a + (b - a) * t; }
// The edges must differ, as their difference is the divisor. They may be given in descending
// order, which makes the result fall as v grows.
inline double smoothstep(double edge0, double edge1, double v) {
    const double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}
inline double luminance(const Rgb& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

struct GradientStop {
    double at = 0.0;
    Rgb color;
};

// Piecewise smooth blend between stops given in ascending order of `at`.
inline Rgb sample_gradient(const std::vector<GradientStop>& stops, double t) {
    if (stops.empty()) return {};
    if (t <= stops.front().at) return stops.front().color;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // Two stops at the same position make a hard step: t equal to it returns the first colour,
        // and anything above starts from the second.
        if (t <= stops[i].at) {
            const double span = stops[i].at - stops[i - 1].at;
            const double u = span > 0.0 ? (t - stops[i - 1].at) / span : 1.0;
            return mix(stops[i - 1].color, stops[i].color, smoothstep(0.0, 1.0, u));
        }
    }
    return stops.back().color;
}

}  // namespace picgen
