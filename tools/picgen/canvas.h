#pragma once

#include <cstdint>
#include <vector>

#include "tools/picgen/color.h"

namespace picgen {

// A picture being painted, one working colour per pixel; row 0 is the top.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Rgb& at(int x, int y) { return pixels_[index(x, y)]; }
    const Rgb& at(int x, int y) const { return pixels_[index(x, y)]; }
    // Clamped read, for mirror and ripple lookups that may stray past an edge.
    Rgb sample(int x, int y) const;

    void blend(int x, int y, const Rgb& color, double alpha);
    void add(int x, int y, const Rgb& light);

    void fill(const Rgb& color);
    // Soft-edged disc; `feather` is the width of the edge ramp in pixels.
    void disc(double cx, double cy, double radius, const Rgb& color, double alpha, double feather = 1.0);
    // Additive point of light with a Gaussian core; used for stars.
    void star(double cx, double cy, double radius, const Rgb& light);

    // 8-bit output. The tiny ordered dither keeps smooth skies from banding; flat designs
    // go without it so that they stay flat and compress well.
    std::vector<std::uint8_t> to_rgb8(bool dither = true) const;
    std::vector<std::uint8_t> to_rgba8(bool dither = true) const;

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_;
};

}  // namespace picgen
