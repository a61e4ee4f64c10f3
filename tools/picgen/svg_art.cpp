/*
 * Builds a complete SVG document as one string from a style, a size and a seed. make_svg picks one
 * scene function, which returns its gradient definitions followed by its shapes, and wraps that
 * text in the root element. Shapes are painted in the order they are appended, so the order of the
 * statements decides what covers what. Fills refer to gradients by id, so an id in a definition
 * and in its url(#...) must stay equal. The scenes draw their random values in sequence from one
 * generator, so adding or moving a draw changes what later shapes receive.
 */
#include "tools/picgen/svg_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "tools/picgen/noise.h"
#include "tools/picgen/rng.h"

namespace picgen {

namespace {

// Rounds to one decimal, which keeps the text short. Opacities passed through here land on a tenth
// just like coordinates, so 0.55 is written as 0.6.
std::string num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

// Channels are fractions from 0 to 1. Clamping before scaling keeps each one to two hex digits:
// 0.5 gives 127.5, which rounds to 128 and prints as 80.
std::string color(const Rgb& c) {
    auto byte = [](double v) { return static_cast<unsigned>(std::lround(clamp01(v) * 255.0)); };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buffer;
}

// The offset is a fraction, written as a percentage: 0.35 becomes 35.0%.
std::string stop(double offset, const Rgb& c, double opacity = 1.0) {
    return "<stop offset=\"" + num(offset * 100.0) + "%\" stop-color=\"" + color(c) + "\" stop-opacity=\"" +
           num(opacity) + "\"/>";
}

// With x1 equal to x2 the colour changes only with height. The coordinates are relative to the
// bounding box of the shape being filled, so the first stop sits at that shape's own top, not at
// the top of the picture. Stops are written in the order given and should have rising offsets.
std::string vertical_gradient(const std::string& id, const std::vector<GradientStop>& stops) {
    std::string out = "<linearGradient id=\"" + id + "\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\">";
    for (const GradientStop& s : stops) out += stop(s.at, s.color);
    return out + "</linearGradient>\n";
}

// The opacity falls to about a third at 35% of the radius and to zero at the rim, so a circle
// filled with this shows no edge. An opacity of 0.55 is written as 0.6, 0.2 and 0.0.
std::string halo(const std::string& id, const Rgb& c, double opacity) {
    return "<radialGradient id=\"" + id + "\" cx=\"50%\" cy=\"50%\" r=\"50%\">" + stop(0.0, c, opacity) +
           stop(0.35, c, opacity * 0.35) + stop(1.0, c, 0.0) + "</radialGradient>\n";
}

// The viewBox repeats the width and height, so one drawing unit is one pixel at the nominal size.
std::string header(int width, int height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
           "\">\n";
}

// A ridge line through `points` samples, closed along the bottom of the frame.
std::string ridge_path(const Noise& noise, double w, double h, double base, double amplitude, double frequency,
                       double offset, double roughness, int points) {
    // Starts in the bottom left corner. The bottom right corner is added after the last sample,
    // and Z closes the outline along the bottom.
    std::string d = "M0," + num(h);
    // Runs to points inclusive so that u reaches exactly 1 and the ridge meets the right edge.
    // points must be at least 1 because it is the divisor.
    for (int i = 0; i <= points; ++i) {
        const double u = static_cast<double>(i) / points;
        const double smooth = noise.fbm(u * frequency + offset, offset, 4, 0.45);
        const double jagged = noise.ridged(u * frequency + offset, offset * 0.5, 5);
        // Stretches noise between 0.22 and 0.82 over the full range 0 to 1 and flattens whatever
        // lies outside. A blended value of 0.52 gives a shape of 0.5.
        const double shape = clamp01((mix(smooth, jagged, roughness) - 0.22) / 0.6);
        // y grows downward, so subtracting raises the ridge. The lift stays between 0.15 and 1.0
        // of the amplitude: with base 600, amplitude 100 and shape 0.5 it is 57.5, giving y =
        // 542.5.
        d += " L" + num(u * w) + "," + num(base - amplitude * (0.15 + 0.85 * shape));
    }
    return d + " L" + num(w) + "," + num(h) + " Z";
}

std::string clouds(Rng& rng, double w, double h, double top, double bottom, const Rgb& c, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // The centre may fall up to a tenth of the width outside the frame, so some clouds are cut
        // by the edge.
        const double cx = rng.range(-0.1, 1.1) * w;
        const double cy = rng.range(top, bottom) * h;
        const double size = rng.range(0.06, 0.14) * w;
        // Opacity is set on the group, so the overlapping ellipses blend as one shape and their
        // overlaps do not look denser.
        out += "<g opacity=\"" + num(rng.range(0.35, 0.7)) + "\" fill=\"" + color(c) + "\">";
        for (int k = 0; k < 5; ++k) {
            const double ox = (static_cast<double>(k) - 2.0) * size * 0.55;
            // The radius depends only on k and size, so clouds share one lopsided outline, larger
            // on the left: about 0.80 of size at k = 1 and 0.13 at k = 3.
            const double r = size * (0.45 + 0.35 * std::sin(static_cast<double>(k) * 1.3 + 0.4));
            out += "<ellipse cx=\"" + num(cx + ox) + "\" cy=\"" + num(cy - r * 0.3) + "\" rx=\"" + num(r) +
                   "\" ry=\"" + num(r * 0.55) + "\"/>";
        }
        out += "</g>\n";
    }
    return out;
}

std::string birds(Rng& rng, double w, double h, const Rgb& c) {
    std::string out = "<g fill=\"none\" stroke=\"" + color(c) + "\" stroke-width=\"3\" stroke-linecap=\"round\">";
    const double fx = rng.range(0.2, 0.7) * w;
    const double fy = rng.range(0.15, 0.3) * h;
    for (int i = 0; i < 7; ++i) {
        const double x = fx + rng.range(-0.12, 0.12) * w;
        const double y = fy + rng.range(-0.05, 0.05) * h;
        const double s = rng.range(10.0, 20.0);
        // Two relative curves, each s wide and arched upward, form the wings. They run from x - s
        // to x + s and meet at x.
        out += "<path d=\"M" + num(x - s) + "," + num(y) + " q" + num(s * 0.5) + "," + num(-s * 0.5) + " " +
               num(s) + ",0 q" + num(s * 0.5) + "," + num(-s * 0.5) + " " + num(s) + ",0\"/>";
    }
    return out + "</g>\n";
}

std::string landscape(const SvgStyle& s, double w, double h, std::uint64_t seed) {
    const Noise noise(seed);
    Rng rng(seed + 1);
    const double horizon = h * 0.55;
    std::string out = "<defs>\n" + vertical_gradient("sky", s.sky) + halo("halo", s.sun, 0.55);
    for (int i = 0; i < s.layers; ++i) {
        // f runs from 0 for the farthest layer to 1 for the nearest. A single layer takes f = 1,
        // which also avoids dividing by zero.
        const double f = s.layers > 1 ? static_cast<double>(i) / (s.layers - 1) : 1.0;
        const Rgb top = mix(s.haze, s.near, 0.12 + 0.88 * f);
        // The foot of each layer fades back toward the haze, by half for the farthest and by a
        // fifth for the nearest, so the next ridge stands out against it.
        const Rgb foot = mix(top, s.haze, 0.5 * (1.0 - f * 0.6));
        out += vertical_gradient("l" + std::to_string(i), {{0.0, top}, {1.0, foot}});
    }
    out += "</defs>\n<rect width=\"" + num(w) + "\" height=\"" + num(h) + "\" fill=\"url(#sky)\"/>\n";
    const double sx = s.sun_x * w;
    const double sy = s.sun_y * h;
    out += "<circle cx=\"" + num(sx) + "\" cy=\"" + num(sy) + "\" r=\"" + num(w * 0.45) + "\" fill=\"url(#halo)\"/>\n";
    out += "<circle cx=\"" + num(sx) + "\" cy=\"" + num(sy) + "\" r=\"" + num(w * 0.07) + "\" fill=\"" +
           color(s.sun) + "\"/>\n";
    // Drawn after the sun and before the ridges, so clouds can pass in front of the sun but stay
    // behind the hills.
    out += clouds(rng, w, h, 0.08, 0.4, mix(s.sun, hex(0xffffff), 0.5), 6);
    // Must run over the same indexes as the loop that defined the gradients l0, l1 and so on.
    // Going from far to near lets each ridge cover the foot of the one behind it.
    for (int i = 0; i < s.layers; ++i) {
        const double f = s.layers > 1 ? static_cast<double>(i) / (s.layers - 1) : 1.0;
        // Nearer layers sit lower and are flatter. For h = 1000 the base goes from 563.5 to 842.5
        // and the amplitude from 200 to 90.
        const double base = horizon + (h - horizon) * (0.03 + 0.62 * std::pow(f, 1.3));
        const double amplitude = h * 0.2 * (1.0 - 0.55 * f);
        // Frequency and roughness both drop toward the viewer, from many jagged peaks to a few
        // smooth hills. The i * 7.3 offset gives each layer its own stretch of the noise, so the
        // ridges do not repeat one another.
        out += "<path d=\"" + ridge_path(noise, w, h, base, amplitude, mix(2.6, 1.2, f), i * 7.3, 0.6 * (1.0 - f), 70) +
               "\" fill=\"url(#l" + std::to_string(i) + ")\"/>\n";
    }
    out += birds(rng, w, h, mix(s.near, s.haze, 0.2));
    return out;
}

std::string seascape(const SvgStyle& s, double w, double h, std::uint64_t seed) {
    Rng rng(seed);
    const double horizon = h * 0.6;
    // The sky must hold at least one stop, since back() on an empty vector is undefined. Starting
    // from the last sky colour ties the water to the sky at the horizon.
    const Rgb water_top = mix(s.sky.back().color, s.near, 0.35);
    std::string out = "<defs>\n" + vertical_gradient("sky", s.sky) + halo("halo", s.sun, 0.55) +
                      vertical_gradient("sea", {{0.0, water_top}, {1.0, s.near}}) + "</defs>\n";
    // Extends one unit below the horizon so that no gap shows where the sea begins.
    out += "<rect width=\"" + num(w) + "\" height=\"" + num(horizon + 1.0) + "\" fill=\"url(#sky)\"/>\n";
    const double sx = s.sun_x * w;
    const double sy = s.sun_y * h;
    out += "<circle cx=\"" + num(sx) + "\" cy=\"" + num(sy) + "\" r=\"" + num(w * 0.5) + "\" fill=\"url(#halo)\"/>\n";
    out += "<circle cx=\"" + num(sx) + "\" cy=\"" + num(sy) + "\" r=\"" + num(w * 0.09) + "\" fill=\"" +
           color(s.sun) + "\"/>\n";
    out += clouds(rng, w, h, 0.1, 0.45, mix(s.sun, hex(0xffffff), 0.4), 7);
    // A far headland, then the sea over everything below the horizon.
    const Noise noise(seed + 9);
    // Covers the left 45% of the width. Its base lies two units below the horizon, where the sea
    // painted next hides the straight lower edge.
    out += "<path d=\"" + ridge_path(noise, w * 0.45, horizon + 2.0, horizon + 2.0, h * 0.035, 3.0, 2.0, 0.3, 30) +
           "\" fill=\"" + color(mix(s.near, s.haze, 0.55)) + "\"/>\n";
    out += "<rect y=\"" + num(horizon) + "\" width=\"" + num(w) + "\" height=\"" + num(h - horizon) +
           "\" fill=\"url(#sea)\"/>\n";
    // The sun's path: short bright bars that widen toward the viewer.
    out += "<g fill=\"" + color(s.sun) + "\">";
    for (int i = 0; i < 60; ++i) {
        // An exponent above 1 pulls values toward 0, so more bars gather near the horizon: a draw
        // of 0.5 becomes about 0.41.
        const double t = std::pow(rng.uniform(), 1.3);
        const double y = horizon + 4.0 + t * (h - horizon - 8.0);
        // Everything scales with t, the depth down the water. With w = h = 1000 and t = 0.5, a bar
        // sits at y = 800, up to 140 to either side of the sun, and is at most 65 long.
        const double spread = w * (0.03 + 0.22 * t);
        const double x = sx + rng.range(-1.0, 1.0) * spread;
        const double len = w * (0.02 + 0.09 * t) * rng.range(0.5, 1.0);
        out += "<rect x=\"" + num(x - len * 0.5) + "\" y=\"" + num(y) + "\" width=\"" + num(len) + "\" height=\"" +
               num(2.0 + 6.0 * t) + "\" rx=\"" + num(1.0 + 3.0 * t) + "\" opacity=\"" + num(0.35 + 0.5 * (1.0 - t)) +
               "\"/>";
    }
    out += "</g>\n<g fill=\"" + color(mix(s.near, hex(0xffffff), 0.25)) + "\" opacity=\"0.35\">";
    for (int i = 0; i < 70; ++i) {
        const double t = rng.uniform();
        // Squaring t crowds the ripples toward the horizon, while length and thickness grow with t
        // itself, so distant ripples are short, thin and close together.
        const double y = horizon + 6.0 + t * t * (h - horizon - 10.0);
        const double len = w * (0.04 + 0.2 * t);
        out += "<rect x=\"" + num(rng.range(-0.1, 1.0) * w) + "\" y=\"" + num(y) + "\" width=\"" + num(len) +
               "\" height=\"" + num(1.5 + 3.0 * t) + "\" rx=\"2\"/>";
    }
    out += "</g>\n";
    // A small sailing boat, dark against the light.
    const double bx = w * rng.range(0.2, 0.35);
    const double by = horizon + (h - horizon) * 0.22;
    // The boat's offsets are written for a picture 1080 wide, and k scales them to the actual
    // width. The hull is then 120 wide at the deck and 16 deep.
    const double k = w / 1080.0;
    const std::string boat = color(mix(s.near, hex(0x000000), 0.4));
    out += "<path d=\"M" + num(bx - 60 * k) + "," + num(by) + " L" + num(bx + 60 * k) + "," + num(by) + " L" +
           num(bx + 42 * k) + "," + num(by + 16 * k) + " L" + num(bx - 44 * k) + "," + num(by + 16 * k) +
           " Z\" fill=\"" + boat + "\"/>\n";
    out += "<path d=\"M" + num(bx) + "," + num(by - 6 * k) + " L" + num(bx) + "," + num(by - 150 * k) + " L" +
           num(bx + 70 * k) + "," + num(by - 10 * k) + " Z\" fill=\"" + boat + "\"/>\n";
    out += "<path d=\"M" + num(bx - 6 * k) + "," + num(by - 10 * k) + " L" + num(bx - 6 * k) + "," +
           num(by - 120 * k) + " L" + num(bx - 55 * k) + "," + num(by - 10 * k) + " Z\" fill=\"" + boat + "\"/>\n";
    return out;
}

std::string mandala(const SvgStyle& s, double w, double h, std::uint64_t seed) {
    Rng rng(seed);
    const auto& p = s.palette;
    const double cx = w * 0.5;
    const double cy = h * 0.5;
    // Based on the shorter side, so the petal tips stay inside the frame whatever its proportions.
    const double max_radius = 0.46 * std::min(w, h);
    std::string out = "<defs>\n<radialGradient id=\"ground\" cx=\"50%\" cy=\"50%\" r=\"70%\">" + stop(0.0, mix(p[0], p[1], 0.35)) +
                      stop(1.0, p[0]) + "</radialGradient>\n" + halo("glow", p[3], 0.6) + "</defs>\n";
    out += "<rect width=\"" + num(w) + "\" height=\"" + num(h) + "\" fill=\"url(#ground)\"/>\n";
    out += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(max_radius * 1.25) +
           "\" fill=\"url(#glow)\"/>\n";
    out += "<g transform=\"translate(" + num(cx) + "," + num(cy) + ")\">\n";
    // Outermost rings first so the inner ones sit on top.
    const int rings = 7;
    for (int ring = rings; ring >= 1; --ring) {
        const double outer = max_radius * ring / rings;
        // A petal is 1.2 to 1.9 ring widths long, so it reaches under the next ring inward and
        // leaves no bare band. For ring 1 the value is negative: its petals start beyond the
        // centre and cross there, beneath the final disc.
        const double inner = outer - max_radius / rings * rng.range(1.2, 1.9);
        const int counts[] = {8, 12, 16, 24};
        // Outer rings get more petals: rings 7 and 6 have 24, 5 and 4 have 16, 3 and 2 have 12,
        // and ring 1 has 8. The min keeps the index in range if rings is raised.
        const int count = counts[std::min(3, ring / 2)];
        // The 1 + n % 5 form cycles through palette entries 1 to 5 and never picks the ground
        // colour. The shift by 2 keeps the edge entry different from the fill: ring 7 fills with 3
        // and is edged with 5.
        const Rgb fill = p[1 + static_cast<std::size_t>(ring % 5)];
        const Rgb edge = p[1 + static_cast<std::size_t>((ring + 2) % 5)];
        // Half of one petal's share of the outer circle, varied a little per ring. It places the
        // control points; the curve itself bulges to only about 0.6 of this.
        const double half = std::numbers::pi * outer / count * rng.range(0.7, 1.1);
        for (int k = 0; k < count; ++k) {
            // Even rings turn by half a step, 7.5 degrees for ring 6, so petals in rings of equal
            // count are staggered.
            const double angle = 360.0 * k / count + (ring % 2 == 0 ? 180.0 / count : 0.0);
            // The petal points straight up from -inner to -outer and mirrors back. The rotation
            // works around the picture's centre because the enclosing group has moved the origin
            // there.
            out += "<path transform=\"rotate(" + num(angle) + ")\" d=\"M0," + num(-inner) + " C" + num(half) + "," +
                   num(-inner) + " " + num(half * 0.6) + "," + num(-outer * 0.9) + " 0," + num(-outer) + " C" +
                   num(-half * 0.6) + "," + num(-outer * 0.9) + " " + num(-half) + "," + num(-inner) + " 0," +
                   num(-inner) + " Z\" fill=\"" + color(fill) + "\" stroke=\"" + color(edge) +
                   "\" stroke-width=\"3\"/>";
        }
        out += "\n";
        const double dots_r = inner + (outer - inner) * 0.35;
        for (int k = 0; k < count; ++k) {
            // Dots sit at half steps. As each count is a multiple of 4, they fall between the
            // petals on odd rings and along the petals' axes on the turned even rings.
            const double a = 2.0 * std::numbers::pi * (k + 0.5) / count;
            out += "<circle cx=\"" + num(std::cos(a) * dots_r) + "\" cy=\"" + num(std::sin(a) * dots_r) + "\" r=\"" +
                   num(std::max(3.0, (outer - inner) * 0.08)) + "\" fill=\"" + color(p[3]) + "\"/>";
        }
        out += "\n";
    }
    out += "<circle r=\"" + num(max_radius / rings * 0.8) + "\" fill=\"" + color(p[3]) + "\" stroke=\"" +
           color(p[1]) + "\" stroke-width=\"6\"/>\n";
    return out + "</g>\n";
}

std::string night_sky(const SvgStyle& s, double w, double h, std::uint64_t seed) {
    Rng rng(seed);
    const auto& p = s.palette;
    // The planet gradient is centred up and to the left, so the ball looks lit from that side and
    // darkens toward the opposite rim.
    std::string out = "<defs>\n" + vertical_gradient("sky", s.sky) + halo("glow", p[2], 0.5) +
                      "<radialGradient id=\"planet\" cx=\"30%\" cy=\"30%\" r=\"80%\">" + stop(0.0, p[4]) +
                      stop(0.3, p[3]) + stop(0.75, mix(p[3], p[5], 0.7)) + stop(1.0, mix(p[5], hex(0x000000), 0.6)) +
                      "</radialGradient>\n" +
                      halo("moonglow", hex(0xfff4d8), 0.5) + "</defs>\n";
    out += "<rect width=\"" + num(w) + "\" height=\"" + num(h) + "\" fill=\"url(#sky)\"/>\n";
    out += "<circle cx=\"" + num(w * 0.4) + "\" cy=\"" + num(h * 0.42) + "\" r=\"" + num(w * 0.75) +
           "\" fill=\"url(#glow)\"/>\n";
    out += "<g fill=\"#ffffff\">";
    for (int i = 0; i < 260; ++i) {
        // One draw sets both size and brightness, so large stars are also bright. Cubing keeps
        // them rare: 0.5 gives a radius near 1.1, against 3.4 at the top of the range.
        const double u = rng.uniform();
        out += "<circle cx=\"" + num(rng.range(0.0, w)) + "\" cy=\"" + num(rng.range(0.0, h)) + "\" r=\"" +
               num(0.8 + 2.6 * u * u * u) + "\" opacity=\"" + num(0.35 + 0.65 * u) + "\"/>";
    }
    out += "</g>\n";
    // A constellation: a few bright stars joined by faint lines.
    std::vector<std::pair<double, double>> points;
    double px = w * 0.15;
    double py = h * 0.18;
    for (int i = 0; i < 7; ++i) {
        points.emplace_back(px, py);
        // Each step goes right by 0.08 to 0.14 of the width, so the line never doubles back and
        // the seventh star lies at 0.99 of the width at most.
        px += w * rng.range(0.08, 0.14);
        py += h * rng.range(-0.04, 0.05);
    }
    std::string line = "M" + num(points[0].first) + "," + num(points[0].second);
    for (std::size_t i = 1; i < points.size(); ++i) line += " L" + num(points[i].first) + "," + num(points[i].second);
    out += "<path d=\"" + line + "\" fill=\"none\" stroke=\"" + color(p[5]) + "\" stroke-width=\"2\" opacity=\"0.5\"/>\n";
    for (const auto& [x, y] : points) {
        out += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(w * 0.03) + "\" fill=\"url(#moonglow)\"/>";
        out += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"5\" fill=\"#ffffff\"/>";
    }
    out += "\n";
    // A ringed planet: the back of the ring, the ball, then the front of the ring.
    const double cx = w * 0.62;
    const double cy = h * 0.68;
    const double r = w * 0.22;
    const std::string ring = color(p[1]);
    const std::string rx = num(r * 1.9);
    const std::string ry = num(r * 0.42);
    out += "<g transform=\"translate(" + num(cx) + "," + num(cy) + ") rotate(-18)\">\n";
    // Sweep flag 1 takes the arc from left to right over the top, the half that the ball then
    // covers. The front half below uses flag 0 and passes underneath, across the ball.
    out += "<path d=\"M" + num(-r * 1.9) + ",0 A" + rx + "," + ry + " 0 0 1 " + num(r * 1.9) + ",0\" fill=\"none\" stroke=\"" +
           ring + "\" stroke-width=\"" + num(r * 0.14) + "\" opacity=\"0.85\"/>\n";
    out += "<circle r=\"" + num(r) + "\" fill=\"url(#planet)\"/>\n";
    for (int i = -2; i <= 2; ++i) {
        const double y = i * r * 0.3;
        // Half the chord of the ball at height y, shortened slightly to keep the band's ends
        // inside the rim. At i = 2, y is 0.6r and half is 0.776r. The max guards the square root
        // if the bands are spread beyond the radius.
        const double half = std::sqrt(std::max(0.0, r * r - y * y)) * 0.97;
        out += "<path d=\"M" + num(-half) + "," + num(y) + " Q0," + num(y + r * 0.08) + " " + num(half) + "," + num(y) +
               "\" fill=\"none\" stroke=\"" + color(p[5]) + "\" stroke-width=\"" + num(r * 0.05) +
               "\" opacity=\"0.25\"/>";
    }
    out += "\n<path d=\"M" + num(-r * 1.9) + ",0 A" + rx + "," + ry + " 0 0 0 " + num(r * 1.9) + ",0\" fill=\"none\" stroke=\"" +
           ring + "\" stroke-width=\"" + num(r * 0.14) + "\" opacity=\"0.95\"/>\n</g>\n";
    // A crescent moon, cut by a second arc.
    const double mx = w * 0.22;
    const double my = h * 0.42;
    const double mr = w * 0.08;
    out += "<circle cx=\"" + num(mx) + "\" cy=\"" + num(my) + "\" r=\"" + num(mr * 3.0) + "\" fill=\"url(#moonglow)\"/>\n";
    out += "<path d=\"M" + num(mx) + "," + num(my - mr) + " A" + num(mr) + "," + num(mr) + " 0 1 0 " + num(mx) + "," +
           num(my + mr) + " A" + num(mr * 0.8) + "," + num(mr * 1.05) + " 0 1 1 " + num(mx) + "," + num(my - mr) +
           " Z\" fill=\"#fff4d8\"/>\n";
    return out;
}

}  // namespace

// Landscape and seascape read the sky, sun, haze and near colours, mandala reads only the palette,
// and night_sky reads the sky and the palette. A kind outside the enum matches no case and yields
// a valid but empty picture.
std::string make_svg(const SvgStyle& style, int width, int height, std::uint64_t seed) {
    const double w = width;
    const double h = height;
    std::string body;
    switch (style.kind) {
        case SvgKind::landscape: body = landscape(style, w, h, seed); break;
        case SvgKind::mandala: body = mandala(style, w, h, seed); break;
        case SvgKind::seascape: body = seascape(style, w, h, seed); break;
        case SvgKind::night_sky: body = night_sky(style, w, h, seed); break;
    }
    return header(width, height) + body + "</svg>\n";
}

}  // namespace picgen
