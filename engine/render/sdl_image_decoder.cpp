#include "engine/render/sdl_image_decoder.h"

#include <cstring>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

ImageRef SdlImageDecoder::decode_file(const std::string& path) const {
    if (path.empty()) return nullptr;
    // IMG_Load takes the type from the content, with the file's extension as a hint (SVG has
    // no magic number).
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return nullptr;
    if (rgba->w <= 0 || rgba->h <= 0 || SDL_LockSurface(rgba) != 0) {
        SDL_FreeSurface(rgba);
        return nullptr;
    }
    const auto row_bytes = static_cast<std::size_t>(rgba->w) * 4;
    std::vector<std::uint8_t> pixels(row_bytes * static_cast<std::size_t>(rgba->h));
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * row_bytes,
                    src + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch), row_bytes);
    }
    const int width = rgba->w;
    const int height = rgba->h;
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return Image::make(width, height, std::move(pixels));
}

}  // namespace engine
