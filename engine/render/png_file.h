#pragma once

#include <string>

#include "engine/image/image.h"

namespace engine {

// PNG files through SDL_image, RGBA with the top row first.
class PngFile {
public:
    // Writes beside the target and renames over it, so a reader never sees half a file.
    static bool write(const Image& image, const std::string& path);
    // Null when the file cannot be read or decoded.
    static std::shared_ptr<Image> read(const std::string& path);
};

}  // namespace engine
