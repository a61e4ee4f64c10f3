#pragma once

#include <cstdint>
#include <vector>

#include "tools/picgen/canvas.h"
#include "tools/picgen/color.h"

namespace picgen {

struct SunStyle {
    bool visible = false;
    bool moon = false;
    double x = 0.5;       // fraction of the width
    double y = 0.4;       // fraction of the height
    double radius = 0.05; // fraction of the width
    Rgb disc = hex(0xfff6e0);
    Rgb glow = hex(0xffb060);
    double glow_strength = 0.6;
};

struct AuroraStyle {
    double strength = 0.0;  // 0: none
    Rgb low = hex(0x39ff9c);
    Rgb high = hex(0xa54dff);
    double base = 0.45;     // curtain bottom, fraction of the height
    int bands = 2;
};

struct SkyStyle {
    std::vector<GradientStop> gradient;  // 0 at the top of the frame, 1 at the horizon
    SunStyle sun;
    double clouds = 0.0;   // coverage, 0..1
    Rgb cloud_light = hex(0xffffff);
    Rgb cloud_shadow = hex(0x8a94b0);
    double cloud_scale = 1.0;
    bool cumulus = false;  // heaped clouds standing in the sky instead of a layer seen in perspective
    double stars = 0.0;    // density, 0..1
    double milky_way = 0.0;
    AuroraStyle aurora;
};

// Fills the whole canvas with sky; whatever lies below `horizon_y` is meant to be painted over.
void paint_sky(Canvas& canvas, const SkyStyle& style, double horizon_y, std::uint64_t seed);

}  // namespace picgen
