#pragma once

#include <string>
#include <vector>

#include "engine/ui/draw_list.h"

namespace engine {

// The text's own lines, split at '\n'.
std::vector<std::string> split_lines(const std::string& text);

// Greedy word wrap: each '\n' starts a line, and words move to the next line when the line
// would grow wider than `width`. A word wider than `width` gets a line of its own and overflows.
std::vector<std::string> wrap_text(const std::string& text, float width, float font_px,
                                   const TextMeasurer& measurer);

}  // namespace engine
