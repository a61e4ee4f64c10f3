/*
 * Saves and loads Image objects through SDL surfaces, reporting failure as false or null. write
 * lets SDL borrow the image's pixels, while read converts whatever was decoded to RGBA32 and
 * copies it into a tightly packed buffer for Image::make. Surfaces are freed by hand, before the
 * results are returned.
 */
#include "engine/render/png_file.h"

#include <cstdio>
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

bool PngFile::write(const Image& image, const std::string& path) {
    // A short buffer is refused because SDL would read past its end; the product is taken in
    // size_t so that large pictures do not overflow int.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return false;
    }
    // SDL only reads the pixels here; the surface does not outlive this call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()),
                                                              image.width, image.height, 32, image.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return false;
    const std::string temp = path + ".tmp";
    const bool written = IMG_SavePNG(surface, temp.c_str()) == 0;
    SDL_FreeSurface(surface);
    // A failed save or rename deletes the temporary file, so that none is left beside the target.
    if (!written) {
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::shared_ptr<Image> PngFile::read(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    // Rows are copied one by one because pitch, SDL's bytes per row, may exceed w * 4.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4,
                    src + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    auto image = Image::make(rgba->w, rgba->h, std::move(pixels));
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace engine
