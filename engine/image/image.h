#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A decoded picture in memory: RGBA, 8 bits a channel, rows top to bottom. The renderer uploads
// it on first use and keys its GPU copy by `id`, which is unique per image made in a run.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t id = 0;

    static std::shared_ptr<Image> make(int width, int height, std::vector<std::uint8_t> rgba);
};

using ImageRef = std::shared_ptr<const Image>;

}  // namespace engine
