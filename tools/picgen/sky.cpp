/*
 * Builds a sky by painting layers over one another on the same canvas: gradient and glow, stars,
 * aurora, sun or moon, then clouds. The first layer overwrites every pixel and the later ones add
 * to or blend with what is there, so their order decides what hides what. Stars also read the
 * canvas to fade out against bright sky. Optional layers return early when their style values
 * switch them off, and each noise field or random stream gets its own offset from the seed, so
 * switching one layer off leaves the random patterns of the others unchanged.
 */
#include "tools/picgen/sky.h"

#include <algorithm>
#include <cmath>

#include "tools/picgen/noise.h"
#include "tools/picgen/rng.h"

namespace picgen {

namespace {

void paint_gradient_and_glow(Canvas& canvas, const SkyStyle& style, double horizon_y) {
    const double w = canvas.width();
    const double h = canvas.height();
    const double sx = style.sun.x * w;
    const double sy = style.sun.y * h;
    for (int y = 0; y < canvas.height(); ++y) {
        // Clamping makes rows below the horizon repeat the last gradient colour instead of running
        // past its end.
        const double t = clamp01((static_cast<double>(y) + 0.5) / horizon_y);
        const Rgb base = sample_gradient(style.gradient, t);
        // Haze strength is 1 on the horizon row and falls by a factor of e for every 7% of the
        // height, both above and below it.
        const double band = std::exp(-std::fabs(static_cast<double>(y) - horizon_y) / (0.07 * h));
        for (int x = 0; x < canvas.width(); ++x) {
            Rgb c = base;
            if (style.sun.visible) {
                const double d = std::hypot(static_cast<double>(x) - sx, static_cast<double>(y) - sy) / w;
                const double spread = std::exp(-std::fabs(static_cast<double>(x) - sx) / (0.7 * w));
                // A tight halo, a wide halo and a horizon band are summed. For a sun sitting on
                // the horizon, the weights at its centre add up to 0.55 + 0.25 + 0.3 = 1.1.
                // Distances are divided by the width on both axes, which keeps the halos round.
                const double glow = std::exp(-d * 9.0) * 0.55 + std::exp(-d * 2.6) * 0.25 + band * spread * 0.3;
                c += style.sun.glow * (glow * style.sun.glow_strength);
            }
            canvas.at(x, y) = c;
        }
    }
}

void paint_stars(Canvas& canvas, const SkyStyle& style, double horizon_y, std::uint64_t seed) {
    if (style.stars <= 0.0 && style.milky_way <= 0.0) return;
    Rng rng(seed ^ 0x5157a125ull);
    const Noise noise(seed + 77);
    const double w = canvas.width();
    const double h = canvas.height();
    // The milky way: a faint, mottled band on a slant, with extra stars inside it.
    const double ax = 0.15 * w;
    const double ay = 0.0;
    const double bx = 0.95 * w;
    const double by = horizon_y * 0.9;
    const double length = std::hypot(bx - ax, by - ay);
    auto band_at = [&](double x, double y) {
        // Perpendicular distance to the infinite line through a and b, taken from the cross
        // product. The noise varies the width along the band, and a point one width away still
        // gets exp(-1), about 0.37.
        const double dist = std::fabs((by - ay) * x - (bx - ax) * y + bx * ay - by * ax) / length;
        const double width = 0.11 * w * (0.7 + 0.6 * noise.fbm(x / w * 3.0, y / h * 3.0, 3));
        return std::exp(-(dist * dist) / (width * width));
    };
    if (style.milky_way > 0.0) {
        for (int y = 0; y < static_cast<int>(horizon_y); ++y) {
            const double fade = smoothstep(0.0, 0.2 * h, horizon_y - y);
            for (int x = 0; x < canvas.width(); ++x) {
                const double px = static_cast<double>(x);
                const double py = static_cast<double>(y);
                // Both coordinates are divided by the width so that the cloud texture is not
                // stretched on a wide canvas.
                const double cloud = noise.fbm(px / w * 6.0, py / w * 6.0, 5);
                const double dust = smoothstep(0.45, 0.7, noise.fbm(px / w * 9.0 + 3.0, py / w * 9.0, 4));
                // Dust removes at most 70% of the light, leaving dark lanes that are not fully
                // black.
                const double v = band_at(px, py) * smoothstep(0.3, 0.8, cloud) * (1.0 - 0.7 * dust);
                canvas.add(x, y, hex(0xb8c4ff) * (v * 0.22 * style.milky_way * fade));
            }
        }
    }
    // At 1000 by 500 pixels with both densities at 1 this gives 1555 candidates: the first 1000 go
    // anywhere above the horizon, the other 555 are tested against the band.
    const int count = static_cast<int>(style.stars * w * h / 500.0 + style.milky_way * w * h / 900.0);
    for (int i = 0; i < count; ++i) {
        const double x = rng.range(0.0, w);
        const double y = rng.range(0.0, horizon_y);
        const bool in_band = i >= static_cast<int>(style.stars * w * h / 500.0);
        // A rejected candidate is dropped, not redrawn, so fewer than count stars appear. The
        // short circuit means background stars do not use up a draw for this test.
        if (in_band && !rng.chance(band_at(x, y))) continue;
        const Rgb sky = canvas.sample(static_cast<int>(x), static_cast<int>(y));
        // Stars vanish near the horizon and on bright sky: a luminance of about 0.45 or more
        // brings the second factor to 0.
        const double fade = smoothstep(0.0, 0.3 * h, horizon_y - y) * (1.0 - clamp01(luminance(sky) * 2.2));
        if (fade <= 0.0) continue;
        const double u = rng.uniform();
        // The fourth power keeps bright stars rare: u = 0.5 gives 0.35, while u close to 1 gives
        // nearly 1.85.
        const double brightness = 0.25 + 1.6 * u * u * u * u;
        const Rgb tint = mix(hex(0xbfd4ff), hex(0xffe2b8), rng.uniform());
        const double radius = 0.45 + 0.5 * u * u;
        canvas.star(x, y, radius, tint * (brightness * fade));
        // About 1.5% of the stars that get this far also receive a faint halo four times as wide.
        if (u > 0.985) canvas.star(x, y, radius * 4.0, tint * (0.08 * fade));
    }
}

void paint_sun(Canvas& canvas, const SkyStyle& style, std::uint64_t seed) {
    if (!style.sun.visible) return;
    const double w = canvas.width();
    const double cx = style.sun.x * w;
    const double cy = style.sun.y * canvas.height();
    const double r = style.sun.radius * w;
    if (!style.sun.moon) {
        canvas.disc(cx, cy, r, style.sun.disc, 1.0, 1.5);
        return;
    }
    // A moon: pale disc with darker maria and a soft limb.
    const Noise noise(seed + 5);
    // The box reaches 2 pixels past the radius to leave room for the soft edge.
    for (int y = static_cast<int>(cy - r - 2); y <= static_cast<int>(cy + r + 2); ++y) {
        for (int x = static_cast<int>(cx - r - 2); x <= static_cast<int>(cx + r + 2); ++x) {
            const double dx = (static_cast<double>(x) + 0.5 - cx) / r;
            const double dy = (static_cast<double>(y) + 0.5 - cy) / r;
            const double d = std::sqrt(dx * dx + dy * dy);
            // (1 - d) * r is the distance inside the edge in pixels. Coverage is 0.5 on the edge
            // itself and runs from 0 to 1 over 1.5 pixels across it.
            const double coverage = clamp01((1.0 - d) * r / 1.5 + 0.5);
            if (coverage <= 0.0) continue;
            // The noise is sampled in disc units, so the dark patches move and scale with the
            // moon.
            const double maria = smoothstep(0.5, 0.68, noise.fbm(dx * 1.6 + 4.0, dy * 1.6, 5));
            const double limb = 1.0 - 0.25 * d * d;
            canvas.blend(x, y, style.sun.disc * ((1.0 - 0.22 * maria) * limb), coverage);
        }
    }
}

// Draws each band as a curtain whose light rises from a wavy lower edge. The edge and fold
// brightness depend only on the column, so they are computed once per band and reused for all
// rows. Light is added, not blended, so overlapping bands brighten each other.
void paint_aurora(Canvas& canvas, const SkyStyle& style, double horizon_y, std::uint64_t seed) {
    const AuroraStyle& a = style.aurora;
    if (a.strength <= 0.0) return;
    const Noise noise(seed + 901);
    const double w = canvas.width();
    const double h = canvas.height();
    for (int b = 0; b < a.bands; ++b) {
        const double fb = static_cast<double>(b);
        const double height = h * (0.16 + 0.07 * fb);
        std::vector<double> edge(static_cast<std::size_t>(canvas.width()));
        std::vector<double> rays(edge.size());
        for (int x = 0; x < canvas.width(); ++x) {
            const double u = static_cast<double>(x) / w;
            const double wave = (noise.fbm(u * 1.4 + fb * 3.1, fb * 1.7, 4) - 0.5) * 2.0;
            const double bow = (u - 0.5) * (u - 0.5) * 0.25;
            // Larger values lie lower in the frame: later bands start 6% of the height further
            // down, and the bow lowers the edge by up to about 6% at the sides.
            edge[static_cast<std::size_t>(x)] = h * (a.base + 0.06 * fb + 0.16 * wave + bow);
            const double fold = smoothstep(0.3, 0.7, noise.fbm(u * 2.5 + fb * 5.0, 3.3, 3));
            rays[static_cast<std::size_t>(x)] = fold;
        }
        const double strength = a.strength * (b == 0 ? 1.0 : 0.6);
        for (int y = 0; y < static_cast<int>(horizon_y); ++y) {
            const double py = static_cast<double>(y);
            const double fade = smoothstep(0.0, 0.08 * h, horizon_y - py);
            for (int x = 0; x < canvas.width(); ++x) {
                const double e = edge[static_cast<std::size_t>(x)];
                const double dy = e - py;
                // Both limits cut where the exponential has fallen to exp(-4), about 2%: 20 / 5
                // below the edge and four heights above it.
                if (dy < -20.0 || dy > height * 4.0) continue;
                const double vertical = dy >= 0.0 ? std::exp(-dy / height) * smoothstep(-6.0, 4.0, dy)
                                                  : std::exp(dy / 5.0);
                const double u = static_cast<double>(x) / w;
                // Noise changes quickly across the width but slowly down the height, which
                // stretches it into upright rays. Cubing it then leaves narrow bright streaks.
                const double streak = noise.fbm(u * 38.0 + fb * 11.0, py / h * 1.2, 3);
                const double ray = 0.25 + 1.6 * streak * streak * streak;
                const double amount = vertical * ray * (0.35 + 0.65 * rays[static_cast<std::size_t>(x)]);
                // dy is the height above the edge, so the low colour holds near the bottom and
                // gives way to the high colour further up.
                const Rgb color = mix(a.low, a.high, smoothstep(height * 0.2, height * 1.6, dy));
                canvas.add(x, y, color * (amount * strength * fade));
            }
        }
    }
}

// Separate heaped clouds: each a soft dome over a flat base, broken up by noise and lit from above.
void paint_cumulus(Canvas& canvas, const SkyStyle& style, double horizon_y, std::uint64_t seed) {
    const Noise noise(seed + 313);
    Rng rng(seed + 314);
    const double w = canvas.width();
    struct Heap {
        double x, base, width, height;
    };
    std::vector<Heap> heaps;
    // Coverage sets the number of heaps, not their density: 0.5 gives 3 + 4 = 7.
    const int count = 3 + static_cast<int>(style.clouds * 9.0);
    for (int i = 0; i < count; ++i) {
        const double elevation = rng.range(0.08, 0.85);
        const double size = (0.25 + 0.55 * elevation) * rng.range(0.7, 1.3) * style.cloud_scale;
        // Higher heaps are larger because they count as nearer. The centre may fall 10% outside
        // the frame, so clouds can be cut by its sides. Braced initialisation runs left to right,
        // which fixes the order of the two draws here.
        heaps.push_back(Heap{rng.range(-0.1, 1.1) * w, horizon_y * (1.0 - elevation), size * w,
                             size * w * rng.range(0.35, 0.6)});
    }
    // Far (low) heaps first, so nearer ones overlap them.
    std::sort(heaps.begin(), heaps.end(), [](const Heap& a, const Heap& b) { return a.base > b.base; });
    for (const Heap& heap : heaps) {
        const int x0 = std::max(static_cast<int>(heap.x - heap.width), 0);
        const int x1 = std::min(static_cast<int>(heap.x + heap.width), canvas.width() - 1);
        const int y0 = std::max(static_cast<int>(heap.base - heap.height * 1.6), 0);
        const int y1 = std::min(static_cast<int>(heap.base + 4.0), static_cast<int>(horizon_y) - 1);
        const Rgb haze = sample_gradient(style.gradient, clamp01(heap.base / horizon_y));
        // Haze starts once the base is 40% of the way down to the horizon and is strongest at the
        // horizon itself.
        const double far = clamp01((heap.base / horizon_y - 0.4) / 0.6);
        for (int y = y0; y <= y1; ++y) {
            const double py = static_cast<double>(y);
            const double up = (heap.base - py) / heap.height;  // 0 at the base, 1 at the crown
            for (int x = x0; x <= x1; ++x) {
                const double px = static_cast<double>(x);
                const double dx = (px - heap.x) / (heap.width * 0.5);
                const double nx = px / w * 4.0 / style.cloud_scale;
                const double ny = py / w * 4.0 / style.cloud_scale;
                const double n = noise.fbm(nx, ny, 5, 0.5);
                const double dome = 1.0 - dx * dx * 0.8 - std::pow(std::max(up - 0.2, 0.0), 2.0) * 1.4;
                // The dome gives the overall shape and the noise breaks up its rim. At up = 0.2
                // and dx = 1 the dome is 0.2: average noise of 0.5 gives a body of 0.18, which is
                // clear sky, while 0.7 gives 0.44, which is solid.
                const double body = dome * 0.9 + (n - 0.5) * 1.3;
                // The second factor cuts the cloud off just under its base, making the flat
                // underside.
                const double density = smoothstep(0.3, 0.42, body) * smoothstep(-0.03, 0.02, up);
                if (density <= 0.002) continue;
                // Broad light from above; only the larger billows catch their own highlights.
                const double above = noise.fbm(nx, ny - 0.08, 3, 0.5);
                // The noise difference brightens a spot when the cloud is thinner just above it.
                // Three octaves instead of the five used for the shape keep fine detail out of the
                // shading.
                const double lit = clamp01(0.3 + 0.55 * clamp01(up) + (noise.fbm(nx, ny, 3, 0.5) - above) * 4.0 +
                                           (body - 0.3) * 0.4);
                Rgb color = mix(style.cloud_shadow, style.cloud_light, lit);
                color = mix(color, haze, 0.5 * far);
                canvas.blend(x, y, color, density);
            }
        }
    }
}

void paint_clouds(Canvas& canvas, const SkyStyle& style, double horizon_y, std::uint64_t seed) {
    if (style.clouds <= 0.0) return;
    if (style.cumulus) {
        paint_cumulus(canvas, style, horizon_y, seed);
        return;
    }
    const Noise noise(seed + 311);
    const double w = canvas.width();
    const double h = canvas.height();
    const double sx = style.sun.x * w;
    const double sy = style.sun.y * h;
    // More coverage lowers the noise level at which cloud appears: 0.5 gives 0.53, with full
    // density at 0.73.
    const double threshold = mix(0.70, 0.36, style.clouds);
    // Offset of the second noise sample used for shading. It leans sideways toward the sun, and a
    // small fixed offset stands in when no sun is visible.
    const double light_dx = style.sun.visible ? (style.sun.x - 0.5) * 0.35 : 0.05;
    const double light_dz = style.sun.visible ? 0.25 : 0.1;
    for (int y = 0; y < static_cast<int>(horizon_y); ++y) {
        const double py = static_cast<double>(y);
        const double elevation = (horizon_y - py) / h;
        // Clouds lie on a plane overhead: rows near the horizon see farther, so features shrink.
        const double depth = 0.35 / (elevation + 0.035);
        // Depth reaches 10 at the horizon against about 0.65 half a frame above it. The fade hides
        // the lowest rows, where the pattern is most compressed.
        const double fade = smoothstep(0.0, 0.03, elevation);
        // This is the sky gradient at the current row, so the haze applied below matches the sky
        // directly behind the cloud.
        const Rgb horizon_color = sample_gradient(style.gradient, py / horizon_y);
        for (int x = 0; x < canvas.width(); ++x) {
            const double wx = (static_cast<double>(x) - w * 0.5) / h * depth * 1.5 * style.cloud_scale;
            const double wz = depth * 1.5 * style.cloud_scale;
            const double n = noise.fbm(wx + 13.0, wz * 1.6, 6, 0.52);
            const double density = smoothstep(threshold, threshold + 0.2, n) * fade;
            if (density <= 0.002) continue;
            const double toward_sun = noise.fbm(wx + 13.0 + light_dx, (wz - light_dz) * 1.6, 6, 0.52);
            // A spot is lit when the cloud is thinner on the sunward side and shaded when it is
            // thicker there.
            const double lit = clamp01(0.55 + (n - toward_sun) * 5.0);
            Rgb color = mix(style.cloud_shadow, style.cloud_light, lit);
            if (style.sun.visible) {
                const double d = std::hypot(static_cast<double>(x) - sx, py - sy) / w;
                // Sun glow comes through mainly where the cloud is thin; at full density this term
                // is 0.
                color += style.sun.glow * (std::exp(-d * 4.0) * (1.0 - density) * 0.9 * style.sun.glow_strength);
            }
            color = mix(color, horizon_color, 0.55 * (1.0 - smoothstep(0.0, 0.18, elevation)));
            canvas.blend(x, y, color, density * 0.96);
        }
    }
}

}  // namespace

void paint_sky(Canvas& canvas, const SkyStyle& style, double horizon_y, std::uint64_t seed) {
    paint_gradient_and_glow(canvas, style, horizon_y);
    paint_stars(canvas, style, horizon_y, seed);
    paint_aurora(canvas, style, horizon_y, seed);
    paint_sun(canvas, style, seed);
    paint_clouds(canvas, style, horizon_y, seed);
}

}  // namespace picgen
