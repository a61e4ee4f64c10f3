#include "engine/image/image.h"

#include <atomic>

namespace engine {

std::shared_ptr<Image> Image::make(int width, int height, std::vector<std::uint8_t> rgba) {
    // Ids only need to be unique within a run; images are made on the main thread but the
    // counter costs nothing to keep safe.
    static std::atomic<std::uint64_t> next_id{1};
    auto img = std::make_shared<Image>();
    img->width = width;
    img->height = height;
    img->rgba = std::move(rgba);
    img->id = next_id.fetch_add(1);
    return img;
}

}  // namespace engine
