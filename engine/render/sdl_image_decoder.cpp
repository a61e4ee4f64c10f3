#include "engine/render/sdl_image_decoder.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include "engine/image/image_header.h"
#include "engine/io/file_system.h"

#if KELBIX_HAS_LIBJPEG
#include <jpeglib.h>
#include <jerror.h>
#endif

namespace engine {

namespace {

// An SVG that names no size of its own is drawn within this box, its aspect kept.
constexpr int SVG_UNSIZED_SIDE = 1024;

// A drawing is parsed whole on the calling thread, and text compresses well inside a pack's
// archive: a pack picture is never this large, a hostile one may be hundreds of times larger.
constexpr off_t MAX_SVG_BYTES = off_t{4} * 1024 * 1024;

bool svg_size_allowed(std::FILE* file) {
    struct stat info {};
    return ::fstat(::fileno(file), &info) == 0 && info.st_size <= MAX_SVG_BYTES;
}

// A picture file opened for decoding, its header read and found within the limits.
struct Picture {
    FileHandle file;
    ImageHeader header;
};

// The kind comes from the name and the content must be that kind: a file that only another
// decoder would take is refused here, before any pixels are allocated.
std::optional<Picture> open_picture(const std::string& path) {
    const std::optional<ImageKind> kind = image_kind_for_path(path);
    if (!kind) return std::nullopt;
    FileHandle file = open_regular_file(path);
    if (!file) return std::nullopt;
    if (*kind == ImageKind::Svg && !svg_size_allowed(file.get())) return std::nullopt;
    const std::optional<ImageHeader> header = read_image_header(file.get(), *kind);
    if (!header) return std::nullopt;
    return Picture{std::move(file), *header};
}

// Decoded by the loader of the picture's own kind; null when it fails or gives another size than
// its header claimed.
SDL_Surface* load_surface(const Picture& picture) {
    SDL_RWops* source = SDL_RWFromFP(picture.file.get(), SDL_FALSE);
    if (source == nullptr) return nullptr;
    const ImageHeader& header = picture.header;
    SDL_Surface* loaded = nullptr;
    int box_w = header.width;
    int box_h = header.height;
    switch (header.kind) {
        case ImageKind::Png: loaded = IMG_LoadPNG_RW(source); break;
        case ImageKind::Jpeg: loaded = IMG_LoadJPG_RW(source); break;
        case ImageKind::Webp: loaded = IMG_LoadWEBP_RW(source); break;
        case ImageKind::Bmp: loaded = IMG_LoadBMP_RW(source); break;
        case ImageKind::Svg:
            // Drawn into the box and never beyond it, whatever size the drawing turns out to have.
            if (box_w <= 0 || box_h <= 0) box_w = box_h = SVG_UNSIZED_SIDE;
            loaded = IMG_LoadSizedSVG_RW(source, box_w, box_h);
            break;
    }
    SDL_RWclose(source);
    if (loaded == nullptr) return nullptr;
    // Rounding may add a pixel to a drawn side; a raster must match its header exactly.
    const bool fits = header.kind == ImageKind::Svg ? loaded->w <= box_w + 1 && loaded->h <= box_h + 1
                                                    : loaded->w == header.width && loaded->h == header.height;
    if (!fits || loaded->w <= 0 || loaded->h <= 0) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    return loaded;
}

ImageRef image_from_surface(SDL_Surface* loaded) {
    SDL_Surface* rgba = loaded;
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (rgba == nullptr) return nullptr;
    }
    if (SDL_LockSurface(rgba) != 0) {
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

ImageRef decode_picture(const Picture& picture) {
    SDL_Surface* loaded = load_surface(picture);
    return loaded ? image_from_surface(loaded) : nullptr;
}

}  // namespace

#if KELBIX_HAS_LIBJPEG
namespace {

// Thumbnails of a screen decode side by side on this many threads at most.
constexpr std::size_t MAX_DECODE_THREADS = 4;

// A progressive JPEG has ten or so scans, and each scan is a pass over the whole picture: a
// small file of tens of thousands of tiny scans would hold a decode for minutes.
constexpr int MAX_JPEG_SCANS = 500;

struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// libjpeg reports here while it reads the scans.
void jpeg_count_scans(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MAX_JPEG_SCANS)
        jpeg_fail(info);
}

// libjpeg only warns of a file that ends early and makes up the missing rows in grey: such a
// file is as broken as any other.
void jpeg_quiet(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpeg_fail(info);
}
void jpeg_no_output(j_common_ptr) {}

// Everything the decode touches lives here, behind a pointer set before setjmp, so a jump back
// from libjpeg finds it intact and nothing with a destructor is skipped.
struct JpegJob {
    JpegError error{};
    jpeg_progress_mgr progress{};
    jpeg_decompress_struct info{};
    bool created = false;
    bool not_rgba = false;  // a colour space libjpeg cannot turn into RGBA
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// libjpeg scales by 1/1, 1/2, 1/4 or 1/8; the smallest that still covers the box wins, and the
// exact size is reached by averaging afterwards.
unsigned scale_denominator(int width, int height, PixelSize target) {
    for (unsigned d : {8u, 4u, 2u}) {
        const auto scaled = [d](int side) { return (side + static_cast<int>(d) - 1) / static_cast<int>(d); };
        if (scaled(width) >= target.width && scaled(height) >= target.height) return d;
    }
    return 1;
}

// False on any error; `job` then holds nothing worth keeping.
bool decode_jpeg(std::FILE* file, const ImageHeader& header, int max_width, int max_height, JpegJob* job) {
    job->info.err = jpeg_std_error(&job->error.base);
    job->error.base.error_exit = jpeg_fail;
    job->error.base.emit_message = jpeg_quiet;
    job->error.base.output_message = jpeg_no_output;
    if (setjmp(job->error.jump)) return false;
    jpeg_create_decompress(&job->info);
    job->created = true;
    job->progress.progress_monitor = jpeg_count_scans;
    job->info.progress = &job->progress;
    jpeg_stdio_src(&job->info, file);
    jpeg_read_header(&job->info, TRUE);
    // libjpeg reads the frame header itself; it must agree with the one the limits were checked on.
    if (job->info.image_width != static_cast<JDIMENSION>(header.width) ||
        job->info.image_height != static_cast<JDIMENSION>(header.height))
        return false;
    if (job->info.jpeg_color_space == JCS_CMYK || job->info.jpeg_color_space == JCS_YCCK) {
        // SDL_image decodes these without a scan limit: the scans are counted here first. A file
        // of many scans is read whole by the start, at the smallest scale.
        job->info.out_color_space = JCS_CMYK;
        job->info.scale_num = 1;
        job->info.scale_denom = 8;
        jpeg_start_decompress(&job->info);
        job->not_rgba = true;
        return false;
    }
    const int full_w = header.width;
    const int full_h = header.height;
    job->info.scale_num = 1;
    job->info.scale_denom = scale_denominator(full_w, full_h, fit_within(full_w, full_h, max_width, max_height));
    job->info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&job->info);
    job->width = static_cast<int>(job->info.output_width);
    job->height = static_cast<int>(job->info.output_height);
    const auto row_bytes = static_cast<std::size_t>(job->width) * 4;
    job->pixels.resize(row_bytes * static_cast<std::size_t>(job->height));
    while (job->info.output_scanline < job->info.output_height) {
        JSAMPROW row = job->pixels.data() + static_cast<std::size_t>(job->info.output_scanline) * row_bytes;
        jpeg_read_scanlines(&job->info, &row, 1);
    }
    jpeg_finish_decompress(&job->info);
    return true;
}

// What libjpeg made of a file: the picture, a refusal, or a JPEG it cannot give in RGBA, which
// SDL_image then decodes.
struct JpegResult {
    ImageRef image;
    bool settled = true;
};

// Leaves the file at its start.
JpegResult decode_jpeg_fit(const Picture& picture, int max_width, int max_height) {
    if (picture.header.kind != ImageKind::Jpeg) return {nullptr, false};
    auto job = std::make_unique<JpegJob>();
    const bool ok = decode_jpeg(picture.file.get(), picture.header, max_width, max_height, job.get());
    if (job->created) jpeg_destroy_decompress(&job->info);
    std::rewind(picture.file.get());
    if (!ok || job->width <= 0 || job->height <= 0) return {nullptr, !job->not_rgba};
    ImageRef scaled = Image::make(job->width, job->height, std::move(job->pixels));
    const PixelSize size = fit_within(scaled->width, scaled->height, max_width, max_height);
    return {downscaled(scaled, size.width, size.height)};
}

JpegResult decode_jpeg_fit(const std::string& path, int max_width, int max_height) {
    if (image_kind_for_path(path) != ImageKind::Jpeg) return {nullptr, false};
    const std::optional<Picture> picture = open_picture(path);
    return picture ? decode_jpeg_fit(*picture, max_width, max_height) : JpegResult{};
}

}  // namespace
#endif

ImageRef SdlImageDecoder::decode_file(const std::string& path) const {
    const std::optional<Picture> picture = open_picture(path);
    if (!picture) return nullptr;
#if KELBIX_HAS_LIBJPEG
    // Through libjpeg as the reduced decodes are, so a JPEG cut short is refused either way.
    if (JpegResult jpeg = decode_jpeg_fit(*picture, 0, 0); jpeg.settled) return jpeg.image;
#endif
    return decode_picture(*picture);
}

ImageRef SdlImageDecoder::decode_file_fit(const std::string& path, int max_width, int max_height) const {
    const std::optional<Picture> picture = open_picture(path);
    if (!picture) return nullptr;
#if KELBIX_HAS_LIBJPEG
    if (JpegResult jpeg = decode_jpeg_fit(*picture, max_width, max_height); jpeg.settled) return jpeg.image;
#endif
    // Any other kind, or a JPEG libjpeg refuses (CMYK, say): in full, reduced at once.
    ImageRef full = decode_picture(*picture);
    if (!full) return nullptr;
    const PixelSize size = fit_within(full->width, full->height, max_width, max_height);
    return downscaled(full, size.width, size.height);
}

std::vector<ImageRef> SdlImageDecoder::decode_files_fit(const std::vector<std::string>& paths, int max_width,
                                                        int max_height) const {
    std::vector<ImageRef> out(paths.size());
    std::vector<char> settled(paths.size(), 0);
#if KELBIX_HAS_LIBJPEG
    // Workers take the next path by index; each writes only its own slots.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            JpegResult jpeg = decode_jpeg_fit(paths[i], max_width, max_height);
            out[i] = std::move(jpeg.image);
            settled[i] = jpeg.settled;
        }
    };
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min<std::size_t>({MAX_DECODE_THREADS, hardware, paths.size()});
    std::vector<std::thread> workers;
    try {
        for (std::size_t t = 1; t < count; ++t) workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than hoped: the ones running and this one share the work.
    }
    work();
    for (std::thread& worker : workers) worker.join();
#endif
    // What libjpeg did not read goes the usual way, here on the calling thread, without a second
    // try through libjpeg.
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (!settled[i]) out[i] = ImageDecoder::decode_file_fit(paths[i], max_width, max_height);
    return out;
}

}  // namespace engine
