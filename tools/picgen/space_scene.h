#pragma once

#include <cstdint>
#include <vector>

#include "tools/picgen/canvas.h"
#include "tools/picgen/color.h"

namespace picgen {

struct PlanetStyle {
    bool visible = false;
    double x = 0.5;        // centre, fraction of the width
    double y = 0.6;        // centre, fraction of the height
    double radius = 0.3;   // fraction of the width
    std::vector<GradientStop> surface;  // by latitude (banded) or by height (rocky)
    bool rocky = false;
    double turbulence = 0.3;
    Rgb atmosphere = hex(0x7fb4ff);
    double atmosphere_strength = 0.6;
    bool ring = false;
    Rgb ring_color = hex(0xd8c8a8);
    double ring_tilt = 0.22;   // minor / major axis
    double ring_angle = -0.35; // radians
    double light_x = -0.7;     // where the light comes from
    double light_y = -0.35;
};

struct SpaceStyle {
    Rgb deep_top = hex(0x02030a);
    Rgb deep_bottom = hex(0x070414);
    double nebula = 0.0;
    Rgb nebula_a = hex(0xff4f8b);
    Rgb nebula_b = hex(0x3b6cff);
    Rgb nebula_c = hex(0xffc36b);
    double nebula_scale = 1.0;
    double dust = 0.5;
    double stars = 1.0;
    bool galaxy = false;
    double galaxy_x = 0.5;
    double galaxy_y = 0.45;
    double galaxy_size = 0.35;  // fraction of the width
    double galaxy_tilt = 0.45;
    double galaxy_angle = 0.5;
    PlanetStyle planet;
    PlanetStyle moon;
};

void paint_space(Canvas& canvas, const SpaceStyle& style, std::uint64_t seed);

}  // namespace picgen
