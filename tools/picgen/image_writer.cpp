/*
 * Converts a canvas to 8-bit pixels and saves it through the encoder for the requested format.
 * PNG, JPEG and BMP go through a temporary SDL surface, and BMP is first reduced to palette
 * indices; WebP is encoded in memory and written with a file stream. Pixel conversion happens
 * before the SDL lock is taken, so threads sharing a writer wait only for the surface work.
 * Failures come back as false.
 */
#include "tools/picgen/image_writer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <webp/encode.h>

#include <cstring>
#include <fstream>

#include "tools/picgen/color_quantizer.h"

namespace picgen {

namespace {

// Both qualities are on a 0 to 100 scale, where higher values keep more detail in larger files.
constexpr int JPEG_QUALITY = 85;
constexpr float WEBP_QUALITY = 80.0f;

// Copies packed rows into a surface whose pitch may be padded.
SDL_Surface* make_surface(const std::vector<std::uint8_t>& data, int width, int height, int bytes_per_pixel,
                          Uint32 format) {
    // The caller owns the returned surface and must free it; null means SDL could not create it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, bytes_per_pixel * 8, format);
    if (surface == nullptr) return nullptr;
    const auto row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes_per_pixel);
    auto* target = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < height; ++y) {
        // Source rows are tightly packed, but SDL may pad its own: five RGB24 pixels take 15 bytes
        // in a row of 16. One single copy of the whole buffer would skew such a picture.
        std::memcpy(target + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch),
                    data.data() + static_cast<std::size_t>(y) * row_bytes, row_bytes);
    }
    return surface;
}

}  // namespace

// Only PNG looks at flat; the other formats ignore it.
bool ImageWriter::write(const Canvas& canvas, ImageFormat format, const std::string& path, bool flat) {
    switch (format) {
        case ImageFormat::png: return write_png(canvas, path, flat);
        case ImageFormat::jpeg: return write_jpeg(canvas, path);
        case ImageFormat::webp: return write_webp(canvas, path);
        case ImageFormat::bmp: return write_bmp(canvas, path);
    }
    return false;
}

bool ImageWriter::write_png(const Canvas& canvas, const std::string& path, bool flat) {
    const std::vector<std::uint8_t> rgb = canvas.to_rgb8(!flat);
    // Held until the function returns, so creating, saving and freeing the surface all happen
    // under it.
    const std::lock_guard<std::mutex> lock(sdl_mutex_);
    SDL_Surface* surface = make_surface(rgb, canvas.width(), canvas.height(), 3, SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr) return false;
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

bool ImageWriter::write_jpeg(const Canvas& canvas, const std::string& path) {
    const std::vector<std::uint8_t> rgb = canvas.to_rgb8();
    const std::lock_guard<std::mutex> lock(sdl_mutex_);
    SDL_Surface* surface = make_surface(rgb, canvas.width(), canvas.height(), 3, SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr) return false;
    const bool ok = IMG_SaveJPG(surface, path.c_str(), JPEG_QUALITY) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

// Uses no SDL surface, so it needs neither the lock nor any member.
bool ImageWriter::write_webp(const Canvas& canvas, const std::string& path) {
    const std::vector<std::uint8_t> rgba = canvas.to_rgba8();
    std::uint8_t* encoded = nullptr;
    const std::size_t size =
        WebPEncodeRGBA(rgba.data(), canvas.width(), canvas.height(), canvas.width() * 4, WEBP_QUALITY, &encoded);
    // The encoder reports failure as size 0, in which case no file is opened.
    if (size == 0 || encoded == nullptr) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded), static_cast<std::streamsize>(size));
    // The buffer belongs to the WebP library and has to be released with its own function.
    WebPFree(encoded);
    // A failed open or write leaves the stream in a failed state, which becomes the result.
    return static_cast<bool>(out);
}

bool ImageWriter::write_bmp(const Canvas& canvas, const std::string& path) {
    const ColorQuantizer::Result reduced =
        ColorQuantizer::quantize(canvas.to_rgb8(), canvas.width(), canvas.height());
    const std::lock_guard<std::mutex> lock(sdl_mutex_);
    // The surface stores one palette index per pixel, so its pixels mean nothing until the palette
    // is set below.
    SDL_Surface* surface =
        make_surface(reduced.indices, canvas.width(), canvas.height(), 1, SDL_PIXELFORMAT_INDEX8);
    if (surface == nullptr) return false;
    std::vector<SDL_Color> colors;
    for (const auto& entry : reduced.palette) colors.push_back(SDL_Color{entry[0], entry[1], entry[2], 255});
    bool ok = SDL_SetPaletteColors(surface->format->palette, colors.data(), 0, static_cast<int>(colors.size())) == 0;
    // Saving is skipped if the palette could not be set, but the surface is freed either way.
    ok = ok && SDL_SaveBMP(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace picgen
