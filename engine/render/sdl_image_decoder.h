#pragma once

#include <string>

#include "engine/image/image_decoder.h"

namespace engine {

// Decodes image files with SDL_image (PNG, JPEG, WebP, BMP, SVG and whatever else it reads)
// into RGBA pixels, top row first. Needs no SDL video: it works headless.
class SdlImageDecoder : public ImageDecoder {
public:
    ImageRef decode_file(const std::string& path) const override;
};

}  // namespace engine
