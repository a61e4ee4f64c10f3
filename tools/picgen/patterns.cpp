/*
 * Paints five flat-colour designs. paint_pattern picks a painter by kind; the painter derives its
 * layout from the style and seed, then hands render_flat a function that maps a point in pixel
 * coordinates to a colour. That function is called several times per pixel at fractional
 * positions, so it must depend on the position alone. Layout choices come either from an Rng
 * before rendering or from Noise, which can be asked for the same cell again and give the same
 * answer.
 */
#include "tools/picgen/patterns.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "tools/picgen/noise.h"
#include "tools/picgen/rng.h"

namespace picgen {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double SQRT3 = 1.7320508075688772;

using ColorAt = std::function<Rgb(double, double)>;

// Flat shapes with clean edges: each pixel's corners are probed and only pixels on an edge
// are supersampled.
void render_flat(Canvas& canvas, const ColorAt& color_at) {
    // An edge pixel averages 16 samples at offsets 0.125, 0.375, 0.625 and 0.875 on each axis.
    constexpr int GRID = 4;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const double px = static_cast<double>(x);
            const double py = static_cast<double>(y);
            const Rgb a = color_at(px + 0.1, py + 0.1);
            const Rgb b = color_at(px + 0.9, py + 0.1);
            const Rgb c = color_at(px + 0.1, py + 0.9);
            const Rgb d = color_at(px + 0.9, py + 0.9);
            // The comparison is exact, so color_at has to return constant colours within a shape;
            // a gradient would send nearly each pixel down the slow path. A detail that falls
            // between the four probes is not seen.
            if (a == b && a == c && a == d) {
                canvas.at(x, y) = a;
                continue;
            }
            Rgb sum;
            for (int sy = 0; sy < GRID; ++sy) {
                for (int sx = 0; sx < GRID; ++sx) {
                    sum += color_at(px + (sx + 0.5) / GRID, py + (sy + 0.5) / GRID);
                }
            }
            canvas.at(x, y) = sum * (1.0 / (GRID * GRID));
        }
    }
}

// One annulus of the mandala. The radii are in pixels, `count` is the number of repeats around the
// circle, and `fg` and `bg` index the palette from 1 to 5, leaving 0 for the ground.
struct Ring {
    double inner = 0.0;
    double outer = 0.0;
    int kind = 0;  // 0 petals, 1 scallops, 2 dots, 3 zigzag, 4 band
    int count = 8;
    int fg = 1;
    int bg = 2;
};

// Draws concentric rings, each split into equal sectors that repeat one motif. The rings are fixed
// first, from the centre outwards; the colour function then finds a point's ring and works in two
// relative coordinates: `u` across the ring and `c` across the sector. The order of the rng calls
// is part of the result: moving one changes the picture a seed gives.
void paint_mandala(Canvas& canvas, const PatternStyle& style, std::uint64_t seed) {
    Rng rng(seed);
    const double cx = canvas.width() * 0.5;
    const double cy = canvas.height() * 0.5;
    const double max_radius = 0.47 * std::min(canvas.width(), canvas.height()) * style.scale;
    std::vector<Ring> rings;
    double r = max_radius * 0.07;
    // 0 is no ring colour, so the first ring is left unconstrained.
    int previous_bg = 0;
    while (r < max_radius) {
        Ring ring;
        ring.inner = r;
        // Clipping to max_radius makes the last ring end exactly there, which also ends the loop.
        ring.outer = std::min(max_radius, r + max_radius * rng.range(0.06, 0.13));
        ring.kind = rng.below(5);
        const int counts[] = {8, 12, 16, 24, 32};
        // Outer rings get more repeats so that motifs keep a similar size. At 60% of the radius
        // the index is 2 or 3, giving 16 or 24.
        ring.count = counts[std::min(4, static_cast<int>(r / max_radius * 4.0) + rng.below(2))];
        ring.bg = 1 + rng.below(5);
        // Neighbouring rings must differ in background; the next colour is taken, with 5 wrapping
        // to 1.
        if (ring.bg == previous_bg) ring.bg = 1 + (ring.bg % 5);
        // Offsets 0 to 3 reach the four other colours: bg 2 gives 3, 4, 5 or 1.
        ring.fg = 1 + (ring.bg + rng.below(4)) % 5;
        if (ring.fg == ring.bg) ring.fg = 1 + (ring.fg % 5);
        previous_bg = ring.bg;
        rings.push_back(ring);
        r = ring.outer;
    }
    const int heart = 1 + rng.below(5);
    const auto& pal = style.palette;
    const Rgb line = mix(pal[0], hex(0x000000), 0.3);
    const Rgb ground_alt = mix(pal[0], pal[1], 0.14);
    const double dot_spacing = max_radius * 0.09;
    render_flat(canvas, [&](double x, double y) -> Rgb {
        const double dx = x - cx;
        const double dy = y - cy;
        const double radius = std::hypot(dx, dy);
        if (radius >= max_radius) {
            // Quiet lattice of diamonds on the ground.
            const double gx = std::fmod(std::fabs(dx + dy) / dot_spacing, 1.0) - 0.5;
            const double gy = std::fmod(std::fabs(dx - dy) / dot_spacing, 1.0) - 0.5;
            // Rim six pixels wide just outside the last ring.
            if (radius < max_radius + 6.0) return line;
            return std::fabs(gx) + std::fabs(gy) < 0.18 ? ground_alt : pal[0];
        }
        if (radius < rings.front().inner) return pal[static_cast<std::size_t>(heart)];
        // Rings are stored by growing radius and touch each other, so the first whose outer edge
        // lies beyond the point contains it.
        const Ring* ring = &rings.back();
        for (const Ring& candidate : rings) {
            if (radius < candidate.outer) {
                ring = &candidate;
                break;
            }
        }
        const double width = ring->outer - ring->inner;
        const double u = (radius - ring->inner) / width;
        // Each ring draws 1.6 pixels of line at both of its edges, so two neighbours together make
        // a line of about 3.2.
        if (u * width < 1.6 || (1.0 - u) * width < 1.6) return line;
        // atan2 gives -PI to PI; the shift makes the angle, and so the sector number,
        // non-negative.
        const double angle = std::atan2(dy, dx) + PI;
        const double sector = angle * ring->count / (2.0 * PI);
        // Folds the sector about its middle so that motifs are symmetric: sector 3.25 and 3.75
        // both give 0.5.
        const double c = std::fabs(sector - std::floor(sector) - 0.5) * 2.0;  // 0 mid-sector .. 1 edge
        const Rgb fg = pal[static_cast<std::size_t>(ring->fg)];
        const Rgb bg = pal[static_cast<std::size_t>(ring->bg)];
        switch (ring->kind) {
            case 0: {
                // Half-width of the petal: zero at both ends of the ring and widest near u = 0.42,
                // where u to the power 0.8 is 0.5.
                const double half = std::sin(PI * std::pow(u, 0.8)) * 0.92;
                const double inside = 1.0 - c;
                // The inner half of the petal is cut out in the background colour, which leaves an
                // outline. This test must come before the full petal, which contains it.
                if (inside > 1.0 - half * 0.5 && u > 0.2 && u < 0.75) return bg;
                return inside > 1.0 - half ? fg : bg;
            }
            // The scallop's edge follows a half circle, from u = 0.95 mid-sector down to 0.3 at
            // the sector's sides.
            case 1: return u < 0.3 + 0.65 * std::sqrt(std::max(0.0, 1.0 - c * c)) ? fg : bg;
            case 2: {
                // Length of one sector along the circle at this radius. With it both distances are
                // in pixels, which keeps the dots close to round.
                const double arc = 2.0 * PI * radius / ring->count;
                const double du = (u - 0.5) * width;
                const double dt = (1.0 - c) * 0.5 * arc;
                // Equals c * arc / 2, the distance along the arc from the middle of the sector.
                const double along = 0.5 * arc - dt;
                return std::hypot(du, along) < 0.36 * std::min(width, arc) ? fg : bg;
            }
            // Teeth reach u = 1 mid-sector and drop to 0.15 between sectors.
            case 3: return u < 1.0 - c * 0.85 ? fg : bg;
            default: return std::fabs(u - 0.5) < 0.22 ? fg : bg;
        }
    });
}

// Tiles the canvas with hexagons and shades each as a cube seen from a corner: three rhombi with a
// light top, a plain left side and a dark right side. `size` runs from centre to corner, so a
// width of 1080 at scale 1 gives 120 pixels.
void paint_tumbling_blocks(Canvas& canvas, const PatternStyle& style, std::uint64_t seed) {
    const Noise noise(seed);
    const double size = canvas.width() / 9.0 * style.scale;
    const auto& pal = style.palette;
    render_flat(canvas, [&](double x, double y) -> Rgb {
        // Pointy-top hexagons in axial coordinates, rounded through cube coordinates.
        const double q = (SQRT3 / 3.0 * x - y / 3.0) / size;
        const double r = (2.0 / 3.0 * y) / size;
        const double s = -q - r;
        double rq = std::round(q);
        double rr = std::round(r);
        const double rs = std::round(s);
        const double dq = std::fabs(rq - q);
        const double dr = std::fabs(rr - r);
        const double ds = std::fabs(rs - s);
        // Rounded cube coordinates must still sum to 0, so the one with the largest rounding error
        // is rebuilt from the other two. For q = r = 0.4 and s = -0.8 rounding gives 0, 0, -1;
        // then rr becomes 1. When s is worst nothing is needed, as rs is not used further.
        if (dq > dr && dq > ds) rq = -rr - rs;
        else if (dr > ds) rr = -rq - rs;
        const double hx = size * SQRT3 * (rq + rr / 2.0);
        const double hy = size * 1.5 * rr;
        const double vx = x - hx;
        const double vy = hy - y;  // y up
        double angle = std::atan2(vy, vx) * 180.0 / PI;
        if (angle < 0.0) angle += 360.0;
        const double pick = noise.cell_value(static_cast<std::int64_t>(rq), static_cast<std::int64_t>(rr));
        // The value is below 1, so 4.999 keeps the offset at 0 to 4 and the index at 1 to 5.
        const Rgb base = pal[1 + static_cast<std::size_t>(pick * 4.999)];
        // The faces meet along lines at 30, 150 and 270 degrees, each leading from the centre to a
        // corner.
        if (angle >= 30.0 && angle < 150.0) return mix(base, hex(0xffffff), 0.28);
        if (angle >= 150.0 && angle < 270.0) return base;
        return mix(base, pal[0], 0.45);
    });
}

// Each square cell carries two quarter circles around opposite corners, and `flip` chooses which
// pair. The radius is half a cell, so arcs meet cell borders at their midpoints and join into
// continuous ribbons whichever way the neighbours are turned.
void paint_truchet(Canvas& canvas, const PatternStyle& style, std::uint64_t seed) {
    const Noise noise(seed);
    const double cell = canvas.width() / 8.0 * style.scale;
    const auto& pal = style.palette;
    render_flat(canvas, [&](double x, double y) -> Rgb {
        const double fi = std::floor(x / cell);
        const double fj = std::floor(y / cell);
        const auto i = static_cast<std::int64_t>(fi);
        const auto j = static_cast<std::int64_t>(fj);
        const bool flip = noise.cell_value(i, j) < 0.5;
        const double u = x - fi * cell;
        const double v = y - fj * cell;
        const double ax = flip ? cell : 0.0;
        const double bx = flip ? 0.0 : cell;
        const double da = std::hypot(u - ax, v);
        const double db = std::hypot(u - bx, v - cell);
        const double half = cell * 0.5;
        const double edge = std::min(std::fabs(da - half), std::fabs(db - half));
        // Nested limits on the distance to the arc's centre line give the ribbon and two thin
        // borders; they must be tested from narrow to wide.
        if (edge < cell * 0.11) return pal[3];
        if (edge < cell * 0.15) return pal[4];
        if (edge < cell * 0.17) return pal[5];
        const bool corner = da < half || db < half;
        const bool parity = ((i + j) & 1) != 0;
        // Combining parity with flip makes the two ground colours agree across cell borders.
        // Beside the upper half of a vertical border, both cells reduce to the left cell's parity,
        // so no seam shows and the colour changes just at a ribbon.
        return (corner != (parity != flip)) ? pal[1] : pal[2];
    });
}

// Splits the picture at 60% of its height: a slotted sun with two rings and alternating rays
// above, striped water with a reflection below.
void paint_sunburst(Canvas& canvas, const PatternStyle& style, std::uint64_t seed) {
    Rng rng(seed);
    const double w = canvas.width();
    const double h = canvas.height();
    const double ox = w * 0.5;
    const double oy = h * 0.6;
    const double sun = w * 0.24 * style.scale;
    // Even count from 14 to 24 across the half circle.
    const int rays = 14 + 2 * rng.below(6);
    const auto& pal = style.palette;
    render_flat(canvas, [&](double x, double y) -> Rgb {
        const double dx = x - ox;
        // Flipped so that dy is positive above the horizon.
        const double dy = oy - y;
        const double d = std::hypot(dx, dy);
        if (dy >= 0.0) {
            if (d < sun) {
                // Slots through the lower part of the sun, growing toward the horizon.
                const double k = dy / sun;
                const int band = static_cast<int>(k * 9.0);
                const double inside = k * 9.0 - band;
                // Each band is a ninth of the sun's radius. The slot takes 60% of band 0 at the
                // horizon and shrinks to 24% in band 3.
                if (band < 4 && inside < 0.12 + 0.12 * (4 - band)) return pal[0];
                return pal[3];
            }
            if (std::fabs(d - sun * 1.18) < w * 0.008 || std::fabs(d - sun * 1.32) < w * 0.005) return pal[3];
            const double angle = std::atan2(dy, dx);
            const int ray = static_cast<int>(angle / PI * rays);
            return (ray & 1) ? pal[1] : pal[2];
        }
        // Below the horizon: bands that widen toward the viewer, with the sun's broken reflection.
        const double t = -dy / (h - oy);
        // The square root packs bands near the horizon: band n starts at t = n * n / 100, so the
        // first covers 1% of the depth and the tenth 19%.
        const double band = std::sqrt(t) * 10.0;
        const int index = static_cast<int>(band);
        // The reflection narrows to a quarter of the sun's radius at the bottom, and odd bands are
        // shorter still, which gives the ragged edge.
        const double width = sun * (1.0 - t * 0.75) * (index % 2 == 0 ? 1.0 : 0.7);
        if (std::fabs(dx) < width && band - index < 0.55) return pal[3];
        return (index & 1) ? pal[4] : pal[5];
    });
}

// Builds a jittered grid of points with heights, splits each quad into two triangles and gives
// each triangle one colour, taken from its centre and its tilt toward a fixed light. A pixel is
// resolved by testing the triangles near it.
void paint_low_poly(Canvas& canvas, const PatternStyle& style, std::uint64_t seed) {
    const Noise noise(seed);
    const double w = canvas.width();
    const double h = canvas.height();
    const double spacing = w / 10.0 * style.scale;
    const auto& pal = style.palette;
    const std::vector<GradientStop> gradient = {{0.0, pal[0]}, {0.25, pal[1]}, {0.5, pal[2]},
                                                {0.7, pal[3]}, {0.85, pal[4]}, {1.0, pal[5]}};
    struct Vertex {
        double x, y, z;
    };
    // Jittered lattice, computed once; lookups outside it never happen for pixels in the frame.
    const std::int64_t columns = static_cast<std::int64_t>(w / spacing) + 5;
    const std::int64_t rows = static_cast<std::int64_t>(h / spacing) + 5;
    std::vector<Vertex> lattice;
    for (std::int64_t j = -2; j < rows - 2; ++j) {
        for (std::int64_t i = -2; i < columns - 2; ++i) {
            const double jx = noise.cell_value(i, j) - 0.5;
            // The shifted cell gives a hash independent of jx; otherwise points would move along
            // one diagonal only.
            const double jy = noise.cell_value(i + 1000, j - 1000) - 0.5;
            const double x = (static_cast<double>(i) + 0.7 * jx) * spacing;
            const double y = (static_cast<double>(j) + 0.7 * jy) * spacing;
            // Both coordinates are divided by the width, so the relief is not stretched on tall
            // pictures.
            lattice.push_back(Vertex{x, y, noise.fbm(x / w * 2.5, y / w * 2.5, 4) * spacing * 1.8});
        }
    }
    auto vertex = [&](std::int64_t i, std::int64_t j) {
        const std::int64_t ci = std::clamp<std::int64_t>(i + 2, 0, columns - 1);
        const std::int64_t cj = std::clamp<std::int64_t>(j + 2, 0, rows - 1);
        // Row-major, matching the fill order above; the +2 undoes the lattice's start at -2.
        return lattice[static_cast<std::size_t>(cj * columns + ci)];
    };
    const double lx = -0.5;
    const double ly = -0.6;
    const double lz = 0.62;
    render_flat(canvas, [&](double x, double y) -> Rgb {
        const auto ci = static_cast<std::int64_t>(std::floor(x / spacing));
        const auto cj = static_cast<std::int64_t>(std::floor(y / spacing));
        // Jitter moves a corner by up to 0.35 of the spacing, so a pixel may belong to a triangle
        // of a neighbouring quad.
        for (std::int64_t j = cj - 1; j <= cj + 1; ++j) {
            for (std::int64_t i = ci - 1; i <= ci + 1; ++i) {
                const Vertex a = vertex(i, j);
                const Vertex b = vertex(i + 1, j);
                const Vertex c = vertex(i, j + 1);
                const Vertex d = vertex(i + 1, j + 1);
                const bool diagonal = noise.cell_value(i - 77, j + 31) < 0.5;
                // One of the two diagonals is chosen per quad; both choices cover the quad with
                // two triangles that share that diagonal.
                const Vertex tris[2][3] = {{a, b, diagonal ? d : c}, {diagonal ? a : b, d, c}};
                for (const auto& t : tris) {
                    const double det = (t[1].y - t[2].y) * (t[0].x - t[2].x) + (t[2].x - t[1].x) * (t[0].y - t[2].y);
                    // Skips triangles with almost no area, which would make the division blow up.
                    if (std::fabs(det) < 1e-9) continue;
                    const double l0 = ((t[1].y - t[2].y) * (x - t[2].x) + (t[2].x - t[1].x) * (y - t[2].y)) / det;
                    const double l1 = ((t[2].y - t[0].y) * (x - t[2].x) + (t[0].x - t[2].x) * (y - t[2].y)) / det;
                    const double l2 = 1.0 - l0 - l1;
                    // Barycentric weights: the point is inside when none is negative. Points on a
                    // shared edge go to the first triangle found.
                    if (l0 < 0.0 || l1 < 0.0 || l2 < 0.0) continue;
                    const double ux = t[1].x - t[0].x, uy = t[1].y - t[0].y, uz = t[1].z - t[0].z;
                    const double vx = t[2].x - t[0].x, vy = t[2].y - t[0].y, vz = t[2].z - t[0].z;
                    double nx = uy * vz - uz * vy;
                    double ny = uz * vx - ux * vz;
                    double nz = ux * vy - uy * vx;
                    const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
                    nx /= n;
                    ny /= n;
                    nz /= n;
                    // The winding of the triangles varies, so the normal is turned to face the
                    // viewer before lighting.
                    if (nz < 0.0) {
                        nx = -nx;
                        ny = -ny;
                        nz = -nz;
                    }
                    // A level facet gets 0.78 + 0.35 * 0.62, about 1, and so keeps its base
                    // colour; tilted ones turn lighter or darker.
                    const double light = 0.78 + 0.35 * (nx * lx + ny * ly + nz * lz);
                    const double cy = (t[0].y + t[1].y + t[2].y) / 3.0;
                    // Undoes the height scale, bringing the value back to roughly 0 to 1, so that
                    // 0.5 leaves the gradient position unchanged.
                    const double cz = (t[0].z + t[1].z + t[2].z) / 3.0 / (spacing * 1.8);
                    const Rgb base = sample_gradient(gradient, clamp01(cy / h + (cz - 0.5) * 0.25));
                    return base * light;
                }
            }
        }
        return pal[0];
    });
}

}  // namespace

// There is no default case: a new kind needs a line here, or the canvas is left as it was.
void paint_pattern(Canvas& canvas, const PatternStyle& style, std::uint64_t seed) {
    switch (style.kind) {
        case PatternKind::mandala: paint_mandala(canvas, style, seed); return;
        case PatternKind::tumbling_blocks: paint_tumbling_blocks(canvas, style, seed); return;
        case PatternKind::truchet: paint_truchet(canvas, style, seed); return;
        case PatternKind::sunburst: paint_sunburst(canvas, style, seed); return;
        case PatternKind::low_poly: paint_low_poly(canvas, style, seed); return;
    }
}

}  // namespace picgen
