/*
 * Composes a space picture from back to front: a vertical background gradient, nebula, galaxy,
 * stars, planet and moon. Gas, galaxy and stars mostly add light, while the planets blend over it
 * and so hide what lies behind them. The nebula, galaxy and planet share one noise field, the moon
 * has its own, and the random stream is used only by the stars.
 */
#include "tools/picgen/space_scene.h"

#include <algorithm>
#include <cmath>

#include "tools/picgen/noise.h"
#include "tools/picgen/rng.h"

namespace picgen {

namespace {

void draw_nebula(Canvas& canvas, const SpaceStyle& style, const Noise& noise) {
    const double w = canvas.width();
    const double h = canvas.height();
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const double px = static_cast<double>(x) / w * 1.3 * style.nebula_scale;
            const double py = static_cast<double>(y) / w * 1.3 * style.nebula_scale;
            // A large, soft envelope keeps the gas in one cloud with dark sky around it.
            const double diagonal = (static_cast<double>(x) / w - 0.5) * 0.8 + (static_cast<double>(y) / h - 0.5);
            // The squared diagonal favours a cloud running from bottom left to top right: the top
            // right corner loses almost nothing, the bottom right about 0.28. Pixels with no
            // envelope keep the background and skip the costly noise below.
            const double envelope = smoothstep(0.3, 0.75, noise.fbm(px * 0.6 + 7.0, py * 0.6 - 3.0, 3) -
                                                              0.35 * diagonal * diagonal + 0.12);
            if (envelope <= 0.0) continue;
            // Domain warping folds the gas into wisps.
            const double qx = noise.fbm(px, py, 4);
            const double qy = noise.fbm(px + 5.2, py + 1.3, 4);
            // The two earlier samples shift the point at which this one is read. The constants in
            // qy move it to another part of the noise, so the horizontal and vertical shifts
            // differ.
            const double v = noise.fbm(px + 1.8 * qx, py + 1.8 * qy, 6);
            const double density = std::pow(smoothstep(0.3, 0.8, v), 1.6) * envelope;
            const double filament = std::pow(noise.ridged(px * 1.6 + qx, py * 1.6 + qy, 5), 5.0) * envelope;
            Rgb color = mix(style.nebula_a, style.nebula_b, smoothstep(0.38, 0.62, qx));
            // The third colour enters only where the gas is dense, and replaces at most 85% of the
            // mix.
            color = mix(color, style.nebula_c, smoothstep(0.6, 0.85, v) * 0.85);
            const double lanes = smoothstep(0.52, 0.7, noise.fbm(px * 2.2 + 11.0, py * 2.2 - 4.0, 5)) * envelope;
            const double shade = 1.0 - style.dust * lanes * 0.85;
            const double glow = density * 1.1 + filament * 0.8 + std::pow(density, 4.0) * 0.8;
            Rgb& pixel = canvas.at(x, y);
            // Dust dims the gas more than the background. With dust at 0.5 in a full lane, gas
            // keeps 57.5% of its light and the background 70%.
            pixel = pixel * (1.0 - style.dust * lanes * 0.6) + color * (glow * style.nebula * shade);
        }
    }
}

void draw_galaxy(Canvas& canvas, const SpaceStyle& style, const Noise& noise) {
    if (!style.galaxy) return;
    const double w = canvas.width();
    const double h = canvas.height();
    const double cx = style.galaxy_x * w;
    const double cy = style.galaxy_y * h;
    const double size = style.galaxy_size * w;
    const double ca = std::cos(style.galaxy_angle);
    const double sa = std::sin(style.galaxy_angle);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const double dx = static_cast<double>(x) - cx;
            const double dy = static_cast<double>(y) - cy;
            const double gx = (dx * ca + dy * sa) / size;
            // Rotating into the galaxy's axes and dividing the short one by the tilt turns the
            // ellipse into a circle, so the rest can work with a plain radius. Size and tilt must
            // not be zero.
            const double gy = (-dx * sa + dy * ca) / (size * style.galaxy_tilt);
            const double r = std::hypot(gx, gy);
            // Beyond three radii the disk is down to exp(-6), about 0.25%, so the noise is
            // skipped.
            if (r > 3.0) continue;
            const double theta = std::atan2(gy, gx);
            // The logarithm winds the arms into a spiral, and 0.04 keeps it finite at the centre.
            // Doubling theta makes two arms, and the jump in atan2 becomes two full turns, which
            // the cosine does not show.
            const double swirl = 2.0 * theta - 5.5 * std::log(r + 0.04);
            const double arm = std::pow(0.5 + 0.5 * std::cos(swirl), 3.0);
            // The phase shift places the dust lane beside the arm, and the higher power makes it
            // narrower.
            const double lane = std::pow(0.5 + 0.5 * std::cos(swirl - 0.55), 12.0);
            const double mottle = noise.fbm(gx * 6.0, gy * 6.0, 5);
            const double disk = std::exp(-r * 2.0);
            const double core = std::exp(-r * r * 30.0);
            Rgb c = hex(0x9cc0ff) * (arm * disk * (0.6 + 0.9 * mottle) * 1.4);
            c += hex(0xfff0d0) * (disk * 0.35 + core * 1.4);
            const double knots = smoothstep(0.62, 0.75, noise.fbm(gx * 14.0 + 3.0, gy * 14.0, 4)) * arm * disk;
            c += hex(0xff6fa8) * (knots * 1.8);
            // Excluding the core keeps this factor positive: without that term it could reach 1 -
            // 1.2 = -0.2 at the centre.
            c = c * (1.0 - 0.6 * lane * disk * 2.0 * (1.0 - core));
            canvas.add(x, y, c);
        }
    }
}

void draw_stars(Canvas& canvas, const SpaceStyle& style, Rng& rng) {
    const double w = canvas.width();
    const double h = canvas.height();
    // One star per 260 pixels at density 1, so a 1000 by 520 canvas gets 2000.
    const int count = static_cast<int>(style.stars * w * h / 260.0);
    for (int i = 0; i < count; ++i) {
        const double x = rng.range(0.0, w);
        const double y = rng.range(0.0, h);
        const double u = rng.uniform();
        const double brightness = 0.15 + 1.5 * std::pow(u, 6.0);
        const Rgb tint = mix(hex(0xaec8ff), hex(0xffd7a8), rng.uniform());
        canvas.star(x, y, 0.45 + 0.6 * u * u, tint * brightness);
        if (u > 0.997) {
            // A few bright stars with a halo and diffraction spikes.
            canvas.star(x, y, 6.0, tint * 0.12);
            // Arms reach 10 to 31 pixels. This extra draw happens only for bright stars, so
            // changing the cutoff shifts every later star.
            const int length = 10 + rng.below(22);
            for (int k = -length; k <= length; ++k) {
                const double fall = std::exp(-std::fabs(static_cast<double>(k)) / (static_cast<double>(length) * 0.3));
                // The centre pixel is hit by both arms and receives the full tint, while the tips
                // fall to about 4% of each arm's peak.
                canvas.add(static_cast<int>(x) + k, static_cast<int>(y), tint * (0.5 * fall));
                canvas.add(static_cast<int>(x), static_cast<int>(y) + k, tint * (0.5 * fall));
            }
        }
    }
}

// Sine and cosine of the ring angle, computed once per planet instead of for each pixel.
struct RingFrame {
    double cos_a = 1.0;
    double sin_a = 0.0;
};

// Ring density at a point given in planet radii; negative side tells whether it lies behind.
double ring_density(const PlanetStyle& p, const RingFrame& f, double nx, double ny, const Noise& noise, bool& front) {
    const double rx = nx * f.cos_a + ny * f.sin_a;
    const double ry = -nx * f.sin_a + ny * f.cos_a;
    // Undoing the tilt gives the true distance in the ring plane: with a tilt of 0.22, a point
    // 0.33 along the short axis lies at 1.5.
    const double rho = std::hypot(rx, ry / p.ring_tilt);
    // Set before the early return so that the caller gets a value on either path. With y pointing
    // down, the lower side of the ring is the near one.
    front = ry > 0.0;
    if (rho < 1.3 || rho > 2.25) return 0.0;
    const double bands = 0.35 + 0.65 * noise.fbm(rho * 9.0, 0.5, 3);
    // A dark gap at 1.78 radii that removes up to 85% of the density.
    const double gap = 1.0 - 0.85 * std::exp(-std::pow((rho - 1.78) / 0.025, 2.0));
    const double edges = smoothstep(1.3, 1.36, rho) * smoothstep(2.25, 2.18, rho);
    return bands * gap * edges;
}

void draw_planet(Canvas& canvas, const PlanetStyle& p, const Noise& noise) {
    if (!p.visible) return;
    const double w = canvas.width();
    const double cx = p.x * w;
    const double cy = p.y * canvas.height();
    const double radius = p.radius * w;
    // The ring ends at 2.25 radii. Without one, 1.25 is enough for the halo, which has dropped to
    // exp(-7) by then.
    const double reach = radius * (p.ring ? 2.3 : 1.25);
    double lx = p.light_x;
    double ly = p.light_y;
    double lz = 0.45;
    // The light is normalised so the dot products below are true cosines. Its fixed z part tilts
    // it toward the viewer, so some of the visible face is lit.
    const double ln = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= ln;
    ly /= ln;
    lz /= ln;
    const RingFrame frame{std::cos(p.ring_angle), std::sin(p.ring_angle)};
    const int x0 = std::max(static_cast<int>(cx - reach), 0);
    const int x1 = std::min(static_cast<int>(cx + reach), canvas.width() - 1);
    const int y0 = std::max(static_cast<int>(cy - reach), 0);
    const int y1 = std::min(static_cast<int>(cy + reach), canvas.height() - 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double nx = (static_cast<double>(x) + 0.5 - cx) / radius;
            const double ny = (static_cast<double>(y) + 0.5 - cy) / radius;
            const double d = std::hypot(nx, ny);
            bool front = false;
            const double ring = p.ring ? ring_density(p, frame, nx, ny, noise, front) : 0.0;
            // The planet's shadow falls across the ring behind it.
            const double ring_lit = 0.25 + 0.75 * smoothstep(-0.2, 0.3, nx * lx + ny * ly + 0.4);
            // The far half of the ring goes down before the planet and the near half after it,
            // which makes the ring pass around the globe.
            if (ring > 0.0 && !front) canvas.blend(x, y, p.ring_color * ring_lit, ring * 0.85);
            if (d < 1.0 + 2.0 / radius) {
                // This branch includes 2 pixels outside the disc for the soft edge; there 1 - d *
                // d is negative, so it is held at 0 before the root.
                const double nz = std::sqrt(std::max(0.0, 1.0 - d * d));
                const double lambert = nx * lx + ny * ly + nz * lz;
                // Light fades gradually across the day and night boundary, and 0.015 keeps the
                // night side from going fully black.
                const double shade = smoothstep(-0.12, 0.35, lambert) * (0.2 + 0.8 * std::max(lambert, 0.0)) + 0.015;
                double t = 0.0;
                if (p.rocky) {
                    t = noise.fbm(nx * 2.2 + nz * 1.4 + 20.0, ny * 2.2 - nz * 0.7, 7);
                } else {
                    // Noise varies far faster in y than in x, so it disturbs the latitude bands in
                    // long horizontal streaks.
                    const double swirl = noise.fbm(nx * 3.0 + nz * 2.0, ny * 14.0, 5) - 0.5;
                    t = clamp01(0.5 + 0.5 * ny + p.turbulence * swirl * 0.35);
                }
                Rgb c = sample_gradient(p.surface, t) * shade * (0.75 + 0.25 * nz);
                // Near 0 at the middle of the disc and 1 at its edge, so the atmosphere shows as a
                // bright rim on the lit side.
                const double limb = std::pow(1.0 - nz, 2.0);
                c += p.atmosphere * (limb * p.atmosphere_strength * smoothstep(-0.2, 0.5, lambert));
                canvas.blend(x, y, c, clamp01((1.0 - d) * radius + 0.5));
            } else {
                // Thin halo of atmosphere on the lit side.
                const double lit = smoothstep(-0.3, 0.6, (nx * lx + ny * ly) / std::max(d, 1e-6));
                const double halo = std::exp(-(d - 1.0) * 28.0) * lit * p.atmosphere_strength * 0.6;
                canvas.add(x, y, p.atmosphere * halo);
            }
            if (ring > 0.0 && front) canvas.blend(x, y, p.ring_color * ring_lit, ring * 0.85);
        }
    }
}

}  // namespace

void paint_space(Canvas& canvas, const SpaceStyle& style, std::uint64_t seed) {
    const double h = canvas.height();
    for (int y = 0; y < canvas.height(); ++y) {
        const Rgb c = mix(style.deep_top, style.deep_bottom, static_cast<double>(y) / h);
        for (int x = 0; x < canvas.width(); ++x) canvas.at(x, y) = c;
    }
    const Noise noise(seed);
    Rng rng(seed + 17);
    if (style.nebula > 0.0) draw_nebula(canvas, style, noise);
    draw_galaxy(canvas, style, noise);
    draw_stars(canvas, style, rng);
    draw_planet(canvas, style.planet, noise);
    // A separate noise seed keeps the moon's surface from repeating the planet's pattern.
    draw_planet(canvas, style.moon, Noise(seed + 5));
}

}  // namespace picgen
