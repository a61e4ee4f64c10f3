#pragma once

#include <mutex>
#include <string>

#include "tools/picgen/canvas.h"

namespace picgen {

enum class ImageFormat { png, jpeg, webp, bmp };

// Writes a canvas in one of the raster formats the game reads. PNG keeps flat designs
// undithered; BMP is written with a 256-colour palette to stay small. One writer may be
// shared by painting threads: SDL shares one pixel format (and so one palette) between
// surfaces of the same format, so the SDL part of each write runs under a lock.
class ImageWriter {
public:
    bool write(const Canvas& canvas, ImageFormat format, const std::string& path, bool flat);

private:
    bool write_png(const Canvas& canvas, const std::string& path, bool flat);
    bool write_jpeg(const Canvas& canvas, const std::string& path);
    static bool write_webp(const Canvas& canvas, const std::string& path);
    bool write_bmp(const Canvas& canvas, const std::string& path);

    std::mutex sdl_mutex_;
};

}  // namespace picgen
