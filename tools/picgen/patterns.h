#pragma once

#include <array>
#include <cstdint>

#include "tools/picgen/canvas.h"
#include "tools/picgen/color.h"

namespace picgen {

enum class PatternKind { mandala, tumbling_blocks, truchet, sunburst, low_poly };

// Flat-colour designs. palette[0] is the ground; the others are used in turn.
struct PatternStyle {
    PatternKind kind = PatternKind::mandala;
    std::array<Rgb, 6> palette{};
    double scale = 1.0;
};

void paint_pattern(Canvas& canvas, const PatternStyle& style, std::uint64_t seed);

}  // namespace picgen
