/*
 * Paints a layered mountain scene from back to front: sky, far ranges, an optional lake, near
 * ranges and finally flowers. Each range is a Layer whose ridge gives a top edge per column; it is
 * built from noise, may be lowered for the lake, is smoothed for shading, may gain trees and is
 * then drawn over what is already there. The lake mirrors the canvas as painted so far, so its
 * place in the order decides what it reflects. Noise and random draws both derive from the seed,
 * so the order of the draws is part of the picture.
 */
#include "tools/picgen/landscape.h"

#include <algorithm>
#include <cmath>

#include "tools/picgen/noise.h"
#include "tools/picgen/rng.h"

namespace picgen {

namespace {

// Heights are canvas rows, which grow downward, so a smaller ridge value is a higher summit.
struct Layer {
    double depth = 0.0;  // 0 farthest .. 1 nearest
    // Row from which the range rises; the ridge starts out between 12% and 100% of the amplitude
    // above it.
    double base = 0.0;
    double amplitude = 0.0;
    Rgb color;
    double roughness = 0.0;
    std::vector<double> ridge;   // top edge per column, in pixels, trees included
    std::vector<double> ground;  // the bare ridge, smoothed: shading and mist follow it
};

// A box filter over the ridge, so shading does not flicker from column to column.
void smooth_ground(Layer& layer, int radius) {
    const std::size_t n = layer.ridge.size();
    layer.ground.assign(n, 0.0);
    for (std::size_t x = 0; x < n; ++x) {
        double sum = 0.0;
        int count = 0;
        for (int k = -radius; k <= radius; ++k) {
            const auto i = static_cast<std::ptrdiff_t>(x) + k;
            // Near the sides the window shrinks rather than wrapping. The column itself is always
            // inside it, so count is at least 1.
            if (i < 0 || i >= static_cast<std::ptrdiff_t>(n)) continue;
            sum += layer.ridge[static_cast<std::size_t>(i)];
            ++count;
        }
        layer.ground[x] = sum / count;
    }
}

Layer make_layer(const Canvas& canvas, const LandscapeStyle& style, const Noise& noise, int index,
                 double horizon_px) {
    const double w = canvas.width();
    const double h = canvas.height();
    Layer layer;
    // A single layer counts as nearest, which also avoids dividing by zero. Four layers get depths
    // 0, 1/3, 2/3 and 1.
    layer.depth = style.layers > 1 ? static_cast<double>(index) / static_cast<double>(style.layers - 1) : 1.0;
    const double f = layer.depth;
    // The foot moves from 3% to 65% of the way from horizon to bottom edge. With h 1000 and the
    // horizon at 400, the farthest base is 418 and the nearest 790.
    layer.base = horizon_px + (h - horizon_px) * (0.03 + 0.62 * std::pow(f, 1.3));
    layer.amplitude = style.height * h * (1.0 - 0.55 * f);
    // Far ranges are almost pure haze (12% of the near colour) and the nearest has the full near
    // colour, which gives aerial depth.
    layer.color = mix(style.haze, style.near, 0.12 + 0.88 * std::pow(f, 0.85));
    const double frequency = mix(1.7, 1.1, f);
    const double rough = style.roughness * (1.0 - 0.65 * f);
    layer.roughness = rough;
    // Moves each layer to another stretch of the shared noise, so the ranges do not repeat one
    // outline.
    const double offset = static_cast<double>(index) * 7.31;
    layer.ridge.resize(static_cast<std::size_t>(canvas.width()));
    for (int x = 0; x < canvas.width(); ++x) {
        const double u = static_cast<double>(x) / w;
        const double smooth = noise.fbm(u * frequency + offset, offset * 0.37, 5, 0.45);
        const double jagged = noise.ridged(u * frequency * 1.2 + offset, offset * 0.61, 7);
        // Peaks rise from a smooth massif, so neighbouring summits differ in height.
        const double shape = clamp01((mix(smooth, 0.45 * smooth + 0.55 * jagged, rough) - 0.25) / 0.55);
        layer.ridge[static_cast<std::size_t>(x)] = layer.base - layer.amplitude * (0.12 + 0.88 * shape);
    }
    return layer;
}

void add_trees(Layer& layer, const Canvas& canvas, Rng& rng) {
    const double h = canvas.height();
    const int count = static_cast<int>(static_cast<double>(canvas.width()) / mix(14.0, 7.0, layer.depth));
    // Trees are added to a copy, so each foot is read from the bare ridge. Reading the updated
    // ridge would plant trees on top of other trees.
    std::vector<double> ridge = layer.ridge;
    for (int i = 0; i < count; ++i) {
        const double x0 = rng.range(0.0, canvas.width());
        if (!rng.chance(0.75)) continue;
        const double tree_height = h * rng.range(0.018, 0.045) * (0.5 + layer.depth);
        const double half_width = tree_height * rng.range(0.22, 0.3);
        const auto base_index = static_cast<std::size_t>(std::clamp(static_cast<int>(x0), 0, canvas.width() - 1));
        // The foot sits slightly below the ridge, so the tree does not appear to float on a slope.
        const double foot = layer.ridge[base_index] + tree_height * 0.08;
        for (int x = static_cast<int>(x0 - half_width); x <= static_cast<int>(x0 + half_width); ++x) {
            if (x < 0 || x >= canvas.width()) continue;
            // Distance from the trunk, 0 at the middle and 1 at the edge. At 0.5 the tier term is
            // 0.04, so the outline there stands 0.46 of the tree height above the foot.
            const double a = std::fabs(static_cast<double>(x) + 0.5 - x0) / half_width;
            if (a > 1.0) continue;
            // Stacked tiers give a fir its ragged outline.
            const double tier = 0.08 * std::fmod(a * 3.0, 1.0);
            const double top = foot - tree_height * (1.0 - a - tier);
            auto& r = ridge[static_cast<std::size_t>(x)];
            // Keeps the higher outline, so overlapping trees merge and a tree never lowers the
            // ridge.
            r = std::min(r, top);
        }
    }
    layer.ridge = ridge;
}

void draw_layer(Canvas& canvas, const LandscapeStyle& style, const Layer& layer, const Noise& noise) {
    const double w = canvas.width();
    const double h = canvas.height();
    // Sign that makes a slope facing the sun positive. With the sun on the left, ground rising to
    // the right has left > right in rows and counts as lit.
    const double side = style.sky.sun.x < 0.5 ? 1.0 : -1.0;
    const double sun_x = style.sky.sun.x * w;
    const Rgb mist = mix(style.haze, hex(0xffffff), 0.15);
    const double snow_line = layer.base - layer.amplitude * 0.6;
    const double relief_strength = layer.roughness * (1.0 - 0.7 * layer.depth);
    const double seed_shift = layer.depth * 31.7;
    const std::size_t last = layer.ground.size() - 1;
    for (int x = 0; x < canvas.width(); ++x) {
        const auto ux = static_cast<std::size_t>(x);
        const double r = layer.ridge[ux];
        const double g = layer.ground[ux];
        const std::size_t reach = static_cast<std::size_t>(std::max(4, canvas.width() / 60));
        const double left = layer.ground[ux < reach ? 0 : ux - reach];
        const double right = layer.ground[std::min(ux + reach, last)];
        // Faces turned toward the sun are lit, the others shaded.
        const double slope = std::clamp((left - right) / (2.0 * static_cast<double>(reach)) * side, -1.2, 1.2);
        // Only a visible sun, not a moon, warms the ridge. The effect fades sideways from the sun
        // and with nearness, reaching zero on the nearest layer.
        const double warm = style.sky.sun.visible && !style.sky.sun.moon
                                ? std::exp(-std::fabs(static_cast<double>(x) - sun_x) / (0.35 * w)) * (1.0 - layer.depth)
                                : 0.0;
        const double u = static_cast<double>(x) / w;
        const int top = std::max(static_cast<int>(std::floor(r)), 0);
        for (int y = top; y < canvas.height(); ++y) {
            const double py = static_cast<double>(y);
            // Softens the top edge: a ridge at 100.3 covers row 100 by 0.7 and the rows below it
            // fully.
            const double coverage = clamp01(py + 1.0 - r);
            // Measured from the smoothed ground, so treetops above it count as 0 and mist does not
            // follow the outline of each tree.
            const double below = std::max(py - g, 0.0);
            // Gullies and spurs running down the slopes.
            double relief = 0.0;
            // Skips two noise lookups per pixel where the relief would hardly show.
            if (relief_strength > 0.02) {
                const double px = u * 9.0 + seed_shift;
                const double pz = py / w * 9.0;
                const double a = noise.ridged(px, pz, 5);
                const double b = noise.ridged(px + 0.006, pz, 5);
                // The difference of two samples a small step apart acts as a sideways slope,
                // signed toward the sun like the large slope above.
                relief = std::clamp((b - a) * 60.0 * side, -1.0, 1.0) * relief_strength;
            }
            // The added 1.0 keeps the divisor above zero for a layer without height.
            const double near_top = std::exp(-below / (layer.amplitude * 0.35 + 1.0));
            const double light = 1.0 + (0.22 * slope * near_top + 0.16 * relief) * (1.0 - 0.5 * layer.depth);
            Rgb c = layer.color * light;
            c += style.sky.sun.glow * (0.12 * warm * std::exp(-below / (0.05 * h)));
            if (style.snow && layer.depth < 0.6) {
                const double wobble = (noise.fbm(u * 12.0 + seed_shift, py / w * 12.0, 5) - 0.5) * 2.0;
                const double line = snow_line + layer.amplitude * (0.35 * wobble + 0.15 * relief);
                if (py < line) {
                    const Rgb snow = mix(style.snow_color * (0.82 + 0.25 * (light - 1.0) * 3.0 + 0.1), style.haze,
                                         0.35 * (1.0 - layer.depth));
                    // The edges run upward, so snow fades in from the line and reaches full
                    // strength 0.006 of the height above it, 6 rows at a height of 1000.
                    c = mix(c, snow, smoothstep(line, line - 0.006 * h, py) * 0.9);
                }
            }
            const double mist_t = clamp01(below / (layer.amplitude * 1.1 + 0.04 * h));
            c = mix(c, mist, style.fog * std::pow(mist_t, 1.6) * (1.0 - 0.6 * layer.depth));
            canvas.blend(x, y, c, coverage);
        }
    }
}

// Fills the canvas from water_y down with a rippled mirror image of the rows above. It reads the
// canvas itself, so whatever should be reflected must already be painted.
void draw_lake(Canvas& canvas, const LandscapeStyle& style, double water_y, const Noise& noise) {
    const double w = canvas.width();
    const double h = canvas.height();
    const double span = h - water_y;
    for (int y = static_cast<int>(water_y); y < canvas.height(); ++y) {
        const double dist = static_cast<double>(y) - water_y;
        const double t = clamp01(dist / span);
        for (int x = 0; x < canvas.width(); ++x) {
            const double u = static_cast<double>(x) / w;
            const double ripple = (noise.fbm(u * 3.0, static_cast<double>(y) / h * 90.0, 3) - 0.5);
            const int sx = x + static_cast<int>(ripple * (6.0 + dist * 0.06));
            // The row is as far above the shore as y is below it: with water_y 500, row 520 reads
            // row 479.
            const int sy = static_cast<int>(water_y - dist - 1.0);
            Rgb c = canvas.sample(sx, sy);
            const double streak = 0.92 + 0.16 * noise.fbm(u * 1.2 + 9.0, static_cast<double>(y) / h * 160.0, 2);
            // Reflections are clearest at the far shore, with 25% water colour, and fade to 70% at
            // the bottom edge.
            c = mix(c * streak, style.water, 0.25 + 0.45 * t);
            canvas.at(x, y) = c;
        }
    }
    // A bright seam where the far shore meets the water.
    for (int x = 0; x < canvas.width(); ++x) {
        const int y = static_cast<int>(water_y);
        canvas.blend(x, y, mix(style.haze, hex(0xffffff), 0.3), 0.35);
    }
}

void draw_flowers(Canvas& canvas, const LandscapeStyle& style, const Layer& layer, Rng& rng) {
    if (style.flowers <= 0.0 || style.flower_colors.empty()) return;
    const double w = canvas.width();
    const double h = canvas.height();
    const Noise patches(rng.next_u32());
    // One attempt per 1400 pixels at a density of 1: a 1920 by 1080 canvas gives 1481. Attempts
    // rejected below are not replaced.
    const int count = static_cast<int>(style.flowers * w * h / 1400.0);
    for (int i = 0; i < count; ++i) {
        const double x = rng.range(0.0, w);
        const auto ux = static_cast<std::size_t>(std::clamp(static_cast<int>(x), 0, canvas.width() - 1));
        const double top = layer.ridge[ux] + 6.0;
        // The ridge may lie below the frame here, for example where it was lowered for the lake.
        if (top >= h) continue;
        // More and larger blossoms toward the viewer.
        const double t = std::sqrt(rng.uniform());
        const double y = mix(top, h, t);
        // Blossoms grow in drifts, not evenly.
        if (patches.fbm(x / w * 4.0, y / w * 8.0, 3) < 0.55) continue;
        const double radius = mix(0.8, 4.5, (y - top) / std::max(h - top, 1.0));
        const Rgb color = style.flower_colors[static_cast<std::size_t>(rng.below(static_cast<int>(style.flower_colors.size())))];
        canvas.disc(x, y, radius, mix(layer.color, color, 0.55 + 0.45 * t), 0.9, 1.0);
        // A small lighter spot up and to the left gives the blossom some volume.
        canvas.disc(x - radius * 0.25, y - radius * 0.25, radius * 0.35, color + hex(0x303030), 0.6, 1.0);
    }
}

}  // namespace

// Needs at least one layer, because the flowers are placed on the last one.
void paint_landscape(Canvas& canvas, const LandscapeStyle& style, std::uint64_t seed) {
    const double h = canvas.height();
    const double horizon_px = style.horizon * h;
    paint_sky(canvas, style.sky, horizon_px, seed);
    const Noise noise(seed);
    Rng rng(seed + 1);
    std::vector<Layer> layers;
    for (int i = 0; i < style.layers; ++i) layers.push_back(make_layer(canvas, style, noise, i, horizon_px));
    // With a lake the last two layers become shores: five layers give 3. The minimum of 1 keeps a
    // range behind the water, so a single layer gets no lake; without a lake the index is never
    // reached.
    const int lake_from = style.lake ? std::max(1, style.layers - 2) : style.layers;
    for (int i = 0; i < style.layers; ++i) {
        Layer& layer = layers[static_cast<std::size_t>(i)];
        if (i >= lake_from) {
            // The shores: push the middle of the near ranges below the frame so the lake shows.
            const double w = canvas.width();
            const double centre = 0.35 + 0.3 * noise.cell_value(i, 99);
            for (int x = 0; x < canvas.width(); ++x) {
                const double u = static_cast<double>(x) / w - centre;
                // The ridge drops by 0.6 of the height at the centre and by about 0.22 at 0.4 of
                // the width to either side.
                layer.ridge[static_cast<std::size_t>(x)] += h * 0.6 * std::exp(-(u * u) / 0.16);
            }
        }
        // Has to follow the lowering, so shading matches the moved ridge, and precede the trees,
        // so the ground stays bare.
        smooth_ground(layer, std::max(2, canvas.width() / 200));
        if (style.trees && layer.depth >= 0.55) add_trees(layer, canvas, rng);
        // Drawn once, after all farther layers and before the first shore, so only the sky and far
        // ranges are mirrored and the shores cover the water.
        if (i == lake_from) {
            const Layer& last = layers[static_cast<std::size_t>(i - 1)];
            draw_lake(canvas, style, last.base + 0.01 * h, noise);
        }
        draw_layer(canvas, style, layer, noise);
    }
    draw_flowers(canvas, style, layers.back(), rng);
}

}  // namespace picgen
