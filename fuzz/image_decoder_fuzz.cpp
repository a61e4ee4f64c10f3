// Picture files from packs and downloads, through every entry point of the game's decoder. The
// decoder takes files and trusts the name only as a hint, so the same bytes go in under each of
// the five names a pack may use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/file_system.h"
#include "engine/render/sdl_image_decoder.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr const char* EXTENSIONS[] = {".png", ".jpg", ".webp", ".bmp", ".svg"};
// The size of a gallery thumbnail: small enough that the reduced paths are taken.
constexpr int FIT = 64;

// A picture that comes back must hold exactly its pixels, and a fitted one must fit.
void check(const engine::ImageRef& image, int max_side) {
    if (!image) return;
    if (image->width <= 0 || image->height <= 0) std::abort();
    if (image->rgba.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4)
        std::abort();
    if (max_side > 0 && (image->width > max_side || image->height > max_side)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelbix::testing::TempFolder folder("kelbix-fuzz-image");
    const engine::FileSystem files;
    std::vector<std::string> paths;
    for (const char* extension : EXTENSIONS) {
        const std::string path = folder.path() + "/picture" + extension;
        if (files.write_atomic(path, data, size)) paths.push_back(path);
    }
    const engine::SdlImageDecoder decoder;
    for (const std::string& path : paths) {
        check(decoder.decode_file(path), 0);
        check(decoder.decode_file_fit(path, FIT, FIT), FIT);
    }
    // The gallery's way: several at once, on worker threads.
    for (const engine::ImageRef& image : decoder.decode_files_fit(paths, FIT, FIT)) check(image, FIT);
    return 0;
}
