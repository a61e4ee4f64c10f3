#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tools/picgen/landscape.h"
#include "tools/picgen/patterns.h"
#include "tools/picgen/seascape.h"
#include "tools/picgen/space_scene.h"
#include "tools/picgen/svg_art.h"

namespace picgen {

using Painting = std::variant<LandscapeStyle, SeaStyle, SpaceStyle, PatternStyle, SvgStyle>;

// One picture to make. The file's extension picks its format.
struct Picture {
    std::string path;  // relative to its pack folder, may hold a subfolder
    int width = 1080;
    int height = 1920;
    std::uint64_t seed = 1;
    Painting painting;
};

struct PackPlan {
    std::string folder;
    std::vector<Picture> pictures;
};

struct DemoPack {
    std::string slug;
    std::string title;
    std::string price_label;
    int min_age = 0;
    std::vector<Picture> pictures;
};

class ImageWriter;

// Paints `picture` and writes it below `folder` through `writer`, making subfolders as needed.
// On failure returns false and says why in `error`.
bool render_picture(const Picture& picture, const std::string& folder, ImageWriter& writer, std::string& error);

}  // namespace picgen
