#pragma once

#include <cstdint>
#include <vector>

#include "tools/picgen/canvas.h"
#include "tools/picgen/sky.h"

namespace picgen {

struct LandscapeStyle {
    SkyStyle sky;
    double horizon = 0.55;   // where the farthest range stands, fraction of the height
    int layers = 5;
    Rgb haze = hex(0xb8c4d8);  // far ranges fade into the air's colour
    Rgb near = hex(0x1e2a36);  // nearest range
    double roughness = 0.5;  // 0 rolling hills .. 1 jagged peaks
    double height = 0.22;    // tallest peaks above their base, fraction of the height
    double fog = 0.5;        // mist lying in the valleys
    bool snow = false;
    Rgb snow_color = hex(0xf2f5ff);
    bool trees = false;
    bool lake = false;
    Rgb water = hex(0x1c2c48);
    double flowers = 0.0;    // scattered blossoms on the nearest slope
    std::vector<Rgb> flower_colors;
};

void paint_landscape(Canvas& canvas, const LandscapeStyle& style, std::uint64_t seed);

}  // namespace picgen
