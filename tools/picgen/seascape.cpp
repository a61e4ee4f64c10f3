/*
 * Paints a sea view in layers from back to front: sky, island, water, then rocks. The order
 * matters because the water samples pixels already painted above the horizon to build its
 * reflections, so the island is mirrored while the later rocks are not. The horizon row is
 * computed once, in pixels, and shared by the sky, island and water steps.
 */
#include "tools/picgen/seascape.h"

#include <algorithm>
#include <cmath>

#include "tools/picgen/noise.h"

namespace picgen {

namespace {

void draw_island(Canvas& canvas, const SeaStyle& style, double horizon_px, const Noise& noise) {
    if (style.island <= 0.0) return;
    const double w = canvas.width();
    const double h = canvas.height();
    const Rgb haze = sample_gradient(style.sky.gradient, 1.0);
    const Rgb color = mix(style.island_color, haze, 0.3);
    for (int x = 0; x < canvas.width(); ++x) {
        // The outline is a bell curve around island_x: one unit of u is 22% of the width, where
        // exp(-2.5) leaves about 8% of the peak.
        const double u = (static_cast<double>(x) / w - style.island_x) / 0.22;
        const double bump = std::exp(-u * u * 2.5) * (0.75 + 0.5 * noise.fbm(static_cast<double>(x) / w * 9.0, 3.0, 5));
        const double top = horizon_px - style.island * h * bump;
        if (top >= horizon_px - 0.5) continue;
        for (int y = std::max(static_cast<int>(top), 0); y < static_cast<int>(horizon_px) + 1; ++y) {
            // Partial coverage softens the outline: with top = 100.3, row 100 gets 0.7 and lower
            // rows clamp to 1.
            canvas.blend(x, y, color, clamp01(static_cast<double>(y) + 1.0 - top));
        }
    }
}

void draw_water(Canvas& canvas, const SeaStyle& style, double horizon_px, const Noise& noise) {
    const double w = canvas.width();
    const double h = canvas.height();
    const double span = h - horizon_px;
    const double sun_x = style.sky.sun.x * w;
    const bool sun_up = style.sky.sun.visible && style.sky.sun.y * h < horizon_px;
    for (int y = static_cast<int>(horizon_px); y < canvas.height(); ++y) {
        const double py = static_cast<double>(y);
        const double t = clamp01((py - horizon_px + 0.5) / span);
        // Perspective depth of the row: about 83 at t = 0 and 0.99 at t = 1, so waves shrink
        // toward the horizon. Relief fades out there, where neighbouring rows land far apart in
        // the noise.
        const double distance = 1.0 / (t + 0.012);
        const double relief = style.waves * smoothstep(0.0, 0.06, t);
        const Rgb body = mix(style.water_far, style.water_near, std::sqrt(t));
        const double fresnel = mix(0.88, 0.35, std::sqrt(t));
        // The glitter path widens from 1.8% of the width at the horizon to 21.8% at the bottom.
        const double path_width = w * (0.018 + 0.2 * t);
        for (int x = 0; x < canvas.width(); ++x) {
            const double wx = (static_cast<double>(x) - w * 0.5) / w * distance * 2.2;
            const double wz = distance * 2.2;
            const double n = noise.fbm(wx * 0.9, wz * 3.2, 5, 0.5);
            const double behind = noise.fbm(wx * 0.9, (wz + 0.09) * 3.2, 5, 0.5);
            // wz grows with distance, so a positive slope means the surface drops away from the
            // viewer.
            const double facing = (n - behind) * relief;
            // Facets tilted toward us mirror lower, brighter sky; tilted away, the darker sky above.
            const double mirror = horizon_px - (py - horizon_px) * 0.8 - facing * h * 0.6 - 2.0;
            // The clamp keeps the sampled row above the first water row, so water never mirrors
            // water; it needs horizon_px of at least 1.
            const Rgb reflected = canvas.sample(x, static_cast<int>(std::clamp(mirror, 0.0, horizon_px - 1.0)));
            Rgb c = mix(body, reflected, fresnel);
            c = c * (1.0 + facing * 2.5);
            if (sun_up) {
                const double dx = (static_cast<double>(x) - sun_x) / path_width;
                const double column = std::exp(-dx * dx);
                const double sparkle = smoothstep(0.52, 0.72, n + facing * 2.0);
                c += style.glitter * (column * (0.15 + sparkle) * style.glitter_strength * (1.0 - 0.5 * t));
            }
            canvas.at(x, y) = c;
        }
    }
}

void draw_rocks(Canvas& canvas, const SeaStyle& style, const Noise& noise) {
    if (!style.rocks) return;
    const double w = canvas.width();
    const double h = canvas.height();
    const double rim_side = style.sky.sun.x < 0.5 ? -1.0 : 1.0;
    for (int x = 0; x < canvas.width(); ++x) {
        const double u = static_cast<double>(x) / w;
        // Two masses: a large one falling away from the left edge and a small one centred at 92%
        // of the width.
        const double mass = std::exp(-u * u * 9.0) * 0.2 + std::exp(-(u - 0.92) * (u - 0.92) * 60.0) * 0.07;
        const double top = h - h * mass * (0.6 + 0.6 * noise.ridged(u * 7.0, 1.3, 6));
        if (top >= h - 1.0) continue;
        for (int y = std::max(static_cast<int>(top), 0); y < canvas.height(); ++y) {
            const double below = static_cast<double>(y) - top;
            // The rim light drops by a factor of e every 4 pixels below the outline and is
            // stronger toward the sun's side.
            const double rim = std::exp(-below / 4.0) * 0.5 * (rim_side < 0.0 ? 1.0 - u : u);
            const Rgb c = style.rock_color + style.sky.sun.glow * (rim * 0.5);
            canvas.blend(x, y, c, clamp01(static_cast<double>(y) + 1.0 - top));
        }
    }
}

}  // namespace

void paint_seascape(Canvas& canvas, const SeaStyle& style, std::uint64_t seed) {
    const double horizon_px = style.horizon * canvas.height();
    paint_sky(canvas, style.sky, horizon_px, seed);
    const Noise noise(seed + 3);
    draw_island(canvas, style, horizon_px, noise);
    draw_water(canvas, style, horizon_px, noise);
    draw_rocks(canvas, style, noise);
}

}  // namespace picgen
