#pragma once

#include <string>

#include "engine/image/image.h"

namespace engine {

// Turns an image file (PNG, JPEG, WebP, BMP, SVG) into RGBA pixels; null when it cannot.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual ImageRef decode_file(const std::string& path) const = 0;
};

}  // namespace engine
