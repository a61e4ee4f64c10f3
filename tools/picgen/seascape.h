#pragma once

#include <cstdint>

#include "tools/picgen/canvas.h"
#include "tools/picgen/sky.h"

namespace picgen {

struct SeaStyle {
    SkyStyle sky;
    double horizon = 0.58;   // fraction of the height
    Rgb water_far = hex(0x3a5a80);
    Rgb water_near = hex(0x0c1e34);
    Rgb glitter = hex(0xffd9a0);
    double glitter_strength = 1.0;
    double waves = 1.0;      // relief of the swell
    double island = 0.0;     // height of an island on the horizon, fraction of the height; 0: none
    double island_x = 0.75;
    Rgb island_color = hex(0x2a3040);
    bool rocks = false;
    Rgb rock_color = hex(0x141820);
};

void paint_seascape(Canvas& canvas, const SeaStyle& style, std::uint64_t seed);

}  // namespace picgen
