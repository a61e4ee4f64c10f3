/*
 * Answers text metric queries by forwarding to the shared FontLibrary, widening its whole-pixel
 * results to float.
 */
#include "engine/render/font_text_measurer.h"

namespace engine {

float FontTextMeasurer::line_height(float font_px) const { return static_cast<float>(fonts_.line_height(font_px)); }

float FontTextMeasurer::measure(const std::string& utf8, float font_px) const {
    return static_cast<float>(fonts_.layout(utf8, font_px).width);
}

}  // namespace engine
