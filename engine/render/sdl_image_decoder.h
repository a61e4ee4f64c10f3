#pragma once

#include <string>
#include <vector>

#include "engine/image/image_decoder.h"

namespace engine {

// Decodes PNG, JPEG, WebP, BMP and SVG files with SDL_image into RGBA pixels, top row first.
// Needs no SDL video: it works headless. Only regular files are opened, each is decoded as the
// kind its extension names and nothing else, and its header is read first: a picture beyond
// MAX_IMAGE_SIDE or MAX_IMAGE_PIXELS is refused before its pixels are allocated. A reduced JPEG is
// decoded straight at an eighth, a quarter or half of its size where that still covers the
// box, so a large photograph never sits in memory at full size.
class SdlImageDecoder : public ImageDecoder {
public:
    ImageRef decode_file(const std::string& path) const override;
    ImageRef decode_file_fit(const std::string& path, int max_width, int max_height) const override;
    // JPEGs on up to four worker threads (libjpeg keeps all its state per call); other kinds go
    // through SDL_image on the calling thread.
    std::vector<ImageRef> decode_files_fit(const std::vector<std::string>& paths, int max_width,
                                           int max_height) const override;
};

}  // namespace engine
