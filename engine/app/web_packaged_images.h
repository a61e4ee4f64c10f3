#pragma once

#include <string>
#include <unordered_set>

#include "engine/image/image_decoder.h"

namespace engine {

// Packaged pictures in the browser, fetched when first decoded. The page ships the content
// folder's listing with each picture as an empty file, and the pictures themselves beside the
// page under `url_base`; the first decode of an empty file below `content_root` fetches the bytes
// into it, and then hands the file to the real decoder. Other paths (downloaded packs) go
// straight to the decoder.
class WebPackagedImages : public ImageDecoder {
public:
    WebPackagedImages(const ImageDecoder& decoder, std::string content_root, std::string url_base);

    ImageRef decode_file(const std::string& path) const override;

private:
    const ImageDecoder& decoder_;
    std::string content_root_;  // ends with "/"
    std::string url_base_;      // ends with "/"
    // Pictures the page could not fetch: asked again, they fail at once instead of waiting on
    // the network once more.
    mutable std::unordered_set<std::string> unavailable_;
};

}  // namespace engine
