/*
 * Paints into a grid of working colours and turns them into bytes only on output. Shapes work out
 * a weight for each pixel in their bounding box, clipped to the picture, and hand it to blend() or
 * add(), which ignore pixels outside. The conversion clamps each channel, so light summed past 1.0
 * comes out as 255.
 */
#include "tools/picgen/canvas.h"

#include <algorithm>
#include <cmath>

namespace picgen {

namespace {

// Holds each of 0 to 15 once, so the thresholds made from it average 0.5 and dithering does not
// shift the overall brightness.
constexpr int BAYER4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Rounds down after adding a threshold that depends on the position. For v = 0.5, scaled to 127.5,
// pixel (0,0) adds 0.03125 and gives 127, while (1,0) adds 0.53125 and gives 128. Without dither
// the fixed 0.5 is plain rounding.
std::uint8_t to_byte(double v, int x, int y, bool dithered) {
    const double dither = dithered ? (static_cast<double>(BAYER4[y & 3][x & 3]) + 0.5) / 16.0 : 0.5;
    const double scaled = std::floor(clamp01(v) * 255.0 + dither);
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

}  // namespace

// Sizes below 1 become 1, which keeps the clamp ranges in sample() valid. pixels_ reads both
// sizes, so it has to stay declared after them.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

Rgb Canvas::sample(int x, int y) const {
    return at(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
}

void Canvas::blend(int x, int y, const Rgb& color, double alpha) {
    if (!contains(x, y) || alpha <= 0.0) return;
    Rgb& p = at(x, y);
    p = mix(p, color, std::min(alpha, 1.0));
}

void Canvas::add(int x, int y, const Rgb& light) {
    if (!contains(x, y)) return;
    at(x, y) += light;
}

void Canvas::fill(const Rgb& color) { std::fill(pixels_.begin(), pixels_.end(), color); }

void Canvas::disc(double cx, double cy, double radius, const Rgb& color, double alpha, double feather) {
    const double reach = radius + feather;
    const int x0 = static_cast<int>(std::floor(cx - reach));
    const int x1 = static_cast<int>(std::ceil(cx + reach));
    const int y0 = static_cast<int>(std::floor(cy - reach));
    const int y1 = static_cast<int>(std::ceil(cy + reach));
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
            const double d = std::hypot(static_cast<double>(x) + 0.5 - cx, static_cast<double>(y) + 0.5 - cy);
            // Half covered at the radius itself; with a feather of 1 it is full at radius - 0.5
            // and gone at radius + 0.5. The tiny minimum makes a feather of 0 a hard edge instead
            // of a division by zero.
            const double coverage = clamp01((radius - d) / std::max(feather, 1e-6) + 0.5);
            blend(x, y, color, coverage * alpha);
        }
    }
}

// The radius is the standard deviation of the glow and must be above zero, as inv divides by its
// square. At three radii only about 1% of the light is left, so the box can end there.
void Canvas::star(double cx, double cy, double radius, const Rgb& light) {
    const double reach = radius * 3.0 + 1.0;
    const int x0 = static_cast<int>(std::floor(cx - reach));
    const int x1 = static_cast<int>(std::ceil(cx + reach));
    const int y0 = static_cast<int>(std::floor(cy - reach));
    const int y1 = static_cast<int>(std::ceil(cy + reach));
    const double inv = 1.0 / (2.0 * radius * radius);
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
            const double dx = static_cast<double>(x) + 0.5 - cx;
            const double dy = static_cast<double>(y) + 0.5 - cy;
            add(x, y, light * std::exp(-(dx * dx + dy * dy) * inv));
        }
    }
}

std::vector<std::uint8_t> Canvas::to_rgb8(bool dither) const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels_.size() * 3);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Rgb& p = at(x, y);
            // All three channels share one threshold, so a grey pixel stays grey.
            out.push_back(to_byte(p.r, x, y, dither));
            out.push_back(to_byte(p.g, x, y, dither));
            out.push_back(to_byte(p.b, x, y, dither));
        }
    }
    return out;
}

std::vector<std::uint8_t> Canvas::to_rgba8(bool dither) const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels_.size() * 4);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Rgb& p = at(x, y);
            out.push_back(to_byte(p.r, x, y, dither));
            out.push_back(to_byte(p.g, x, y, dither));
            out.push_back(to_byte(p.b, x, y, dither));
            out.push_back(255);
        }
    }
    return out;
}

}  // namespace picgen
