#pragma once

#include <string>

#include "engine/ui/draw_list.h"

namespace kelbix::testing {

// Half the font size per byte and 1.25 font sizes a line: enough for layout without a font.
class FixedMeasurer : public engine::TextMeasurer {
public:
    float line_height(float px) const override { return px * 1.25f; }
    float measure(const std::string& s, float px) const override { return static_cast<float>(s.size()) * px * 0.5f; }
};

}  // namespace kelbix::testing
