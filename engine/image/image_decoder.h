#pragma once

#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/image_scale.h"

namespace engine {

// Turns an image file (PNG, JPEG, WebP, BMP, SVG) into RGBA pixels; null when it cannot. Paths
// may come from outside (packs, downloads, saved galleries): a decoder opens only regular files
// and never waits on a FIFO or a device, so callers need no check of their own; it decodes each
// as the kind its extension names (image_header.h), and refuses a picture past MAX_IMAGE_SIDE or
// MAX_IMAGE_PIXELS before allocating its pixels.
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

    // decode_file_fit for each path, in the same order. A decoder that can decode several files
    // at once on worker threads does so; this one decodes them one after another.
    virtual std::vector<ImageRef> decode_files_fit(const std::vector<std::string>& paths, int max_width,
                                                   int max_height) const {
        std::vector<ImageRef> out;
        out.reserve(paths.size());
        for (const std::string& path : paths) out.push_back(decode_file_fit(path, max_width, max_height));
        return out;
    }
};

}  // namespace engine
