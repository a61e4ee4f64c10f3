#pragma once

#include <string>

#include "engine/image/image.h"
#include "engine/image/image_scale.h"

namespace engine {

// Turns an image file (PNG, JPEG, WebP, BMP, SVG) into RGBA pixels; null when it cannot.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual ImageRef decode_file(const std::string& path) const = 0;

    // The picture reduced to fit_within(max_width, max_height) of its own size, for a view that
    // never shows more pixels than that. A decoder that can reduce while decoding does so, and
    // never holds the full-size pixels; this one decodes in full and reduces at once.
    virtual ImageRef decode_file_fit(const std::string& path, int max_width, int max_height) const {
        ImageRef full = decode_file(path);
        if (!full) return nullptr;
        const PixelSize size = fit_within(full->width, full->height, max_width, max_height);
        return downscaled(full, size.width, size.height);
    }
};

}  // namespace engine
