#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/picgen/color.h"

namespace picgen {

enum class SvgKind { landscape, mandala, seascape, night_sky };

// Vector pictures written as SVG text: gradients, paths and circles only, so any
// SVG rasteriser draws them the same.
struct SvgStyle {
    SvgKind kind = SvgKind::landscape;
    std::vector<GradientStop> sky;  // top to horizon
    Rgb sun = hex(0xfff1d0);
    double sun_x = 0.5;
    double sun_y = 0.4;
    Rgb haze = hex(0xc8b8d8);
    Rgb near = hex(0x2a1f3d);
    int layers = 5;
    std::array<Rgb, 6> palette{};  // mandala colours, palette[0] the ground
};

std::string make_svg(const SvgStyle& style, int width, int height, std::uint64_t seed);

}  // namespace picgen
