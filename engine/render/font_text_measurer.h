#pragma once

#include <string>

#include "engine/render/font_library.h"
#include "engine/ui/draw_list.h"

namespace engine {

// Text metrics from the fonts the renderer draws with; needs no GL, so layout works headless.
class FontTextMeasurer : public TextMeasurer {
public:
    explicit FontTextMeasurer(FontLibrary& fonts) : fonts_(fonts) {}

    float line_height(float font_px) const override;
    float measure(const std::string& utf8, float font_px) const override;

private:
    FontLibrary& fonts_;
};

}  // namespace engine
