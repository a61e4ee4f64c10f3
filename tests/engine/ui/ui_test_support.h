#pragma once

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/draw_list.h"
#include "engine/ui/utf8.h"

namespace ui_test {

// Every character is half the font size wide and a line is 1.25 font sizes tall: at 16 px a
// character is 8 px and a line 20 px, so expected rectangles can be worked out by hand.
class FakeMeasurer : public engine::TextMeasurer {
public:
    float line_height(float font_px) const override { return font_px * 1.25f; }
    float measure(const std::string& utf8, float font_px) const override {
        return static_cast<float>(engine::utf8_length(utf8)) * font_px * 0.5f;
    }
};

inline ::testing::AssertionResult same_rect(const engine::Rect& got, const engine::Rect& want) {
    auto near = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
    if (near(got.x, want.x) && near(got.y, want.y) && near(got.w, want.w) && near(got.h, want.h)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got {" << got.x << ", " << got.y << ", " << got.w
                                         << ", " << got.h << "}, want {" << want.x << ", "
                                         << want.y << ", " << want.w << ", " << want.h << "}";
}

}  // namespace ui_test
