// The Gallery screen over 30 photographs of 4000 × 3000 (JPEG, made here): how long it takes to
// open and redraw, the process's peak memory while it opens, and what is left after Close.
//
// Memory is read from /proc/self/status: VmRSS is what the process holds now, VmHWM its peak.
// The peak is reset before each opening by writing "5" to /proc/self/clear_refs, so it tells the
// opening alone and not the making of the photographs. Counters, in megabytes:
//   level_mb        resident size on the level screen, before the Gallery opens
//   peak_mb         peak resident size while the Gallery opens
//   after_close_mb  resident size once the Gallery is closed and a frame has ended
//   kept_mb         after_close_mb - level_mb
//   pictures_mb     pixels the open screen holds for its thumbnails
// The iteration time is the opening: the screen built and one frame run.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/host/game_host.h"
#include "engine/render/font_library.h"
#include "engine/render/font_text_measurer.h"
#include "engine/render/sdl_image_decoder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using kelbix::GameHost;
using Clock = std::chrono::steady_clock;

constexpr int PHOTO_COUNT = 30;
constexpr int PHOTO_WIDTH = 4000;
constexpr int PHOTO_HEIGHT = 3000;

// A field of /proc/self/status in megabytes; -1 when it cannot be read.
double status_mb(const char* field) {
    std::ifstream in("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
    return -1.0;
}

bool reset_peak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return static_cast<bool>(out.flush());
}

// A photograph-like picture: soft gradients under fine noise, which JPEG cannot squeeze away.
bool write_photo(const std::string& path) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(PHOTO_WIDTH) * PHOTO_HEIGHT * 4);
    std::uint32_t noise = 12345;
    for (int y = 0; y < PHOTO_HEIGHT; ++y) {
        for (int x = 0; x < PHOTO_WIDTH; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = static_cast<int>(noise >> 28) - 8;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * PHOTO_WIDTH + static_cast<std::size_t>(x)) * 4];
            p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / PHOTO_WIDTH + n, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / PHOTO_HEIGHT + n, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(((x / 40) ^ (y / 40)) % 256 + n, 0, 255));
            p[3] = 255;
        }
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), PHOTO_WIDTH, PHOTO_HEIGHT, 32, PHOTO_WIDTH * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SaveJPG(s, path.c_str(), 90) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// Every picture decoded at full size whatever the view needs: the cost the Gallery would have
// if it drew its thumbnails from the photographs themselves.
class FullSizeDecoder : public engine::SdlImageDecoder {
public:
    engine::ImageRef decode_file_fit(const std::string& path, int, int) const override { return decode_file(path); }
    std::vector<engine::ImageRef> decode_files_fit(const std::vector<std::string>& paths, int w,
                                                   int h) const override {
        return ImageDecoder::decode_files_fit(paths, w, h);
    }
};

struct Gallery {
    kelbix::testing::TempFolder folder{"kelbix-gallery"};
    const std::string root = folder.path();
    std::unique_ptr<engine::FontLibrary> fonts;
    std::unique_ptr<engine::FontTextMeasurer> measurer;
    std::unique_ptr<engine::ImageDecoder> decoder;
    std::unique_ptr<GameHost> host;
    std::string error;
    double photo_mb = 0.0;

    explicit Gallery(bool full_size) {
        if (full_size)
            decoder = std::make_unique<FullSizeDecoder>();
        else
            decoder = std::make_unique<engine::SdlImageDecoder>();
        if (root.empty()) {
            error = "no temporary folder";
            return;
        }
        fonts = engine::FontLibrary::create("DejaVu Sans", &error);
        if (!fonts) return;
        measurer = std::make_unique<engine::FontTextMeasurer>(*fonts);

        // One photograph made, then copied: the decoder reads every file on its own.
        const fs::path photos = fs::path(root) / "content" / "image_packs" / "default";
        fs::create_directories(photos);
        fs::create_directories(fs::path(root) / "user");
        const fs::path first = photos / "photo_00.jpg";
        if (!write_photo(first.string())) {
            error = "cannot write the JPEG";
            return;
        }
        photo_mb = static_cast<double>(fs::file_size(first)) / (1024.0 * 1024.0);
        std::vector<std::string> paths{first.string()};
        for (int i = 1; i < PHOTO_COUNT; ++i) {
            const fs::path copy = photos / ("photo_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg");
            fs::copy_file(first, copy, fs::copy_options::overwrite_existing);
            paths.push_back(copy.string());
        }

        GameHost::Options o;
        o.text = measurer.get();
        o.images = decoder.get();
        o.content_root = root + "/content";
        o.user_dir = root + "/user";
        host = std::make_unique<GameHost>(o);
        host->start();
        host->main().saved_gallery_paths = paths;
        host->main().gallery_slots = 9999;
        host->advance(1.0 / 60.0);
    }
    // The game goes before its folder.
    ~Gallery() { host.reset(); }
};

void open_and_close_gallery(benchmark::State& state, bool full_size) {
    Gallery g(full_size);
    if (!g.host) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    kelbix::Main& game = g.host->main();
    double level_mb = 0.0, peak_mb = 0.0, after_mb = 0.0, redraw_ms = 0.0, pictures_mb = 0.0;
    for (auto _ : state) {
        level_mb = status_mb("VmRSS");
        if (!reset_peak()) {
            state.SkipWithError("cannot reset the peak through /proc/self/clear_refs");
            return;
        }
        const auto t0 = Clock::now();
        game._on_gallery_pressed();
        g.host->advance(1.0 / 60.0);
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        peak_mb = std::max(peak_mb, status_mb("VmHWM"));
        std::size_t bytes = 0;
        for (const auto& [path, image] : game.gallery_thumbnails)
            if (image) bytes += image->rgba.size();
        pictures_mb = static_cast<double>(bytes) / (1024.0 * 1024.0);

        // "+1" redraws the screen on display.
        const auto r0 = Clock::now();
        game._on_buy_gallery_slots(1);
        g.host->advance(1.0 / 60.0);
        redraw_ms = std::chrono::duration<double, std::milli>(Clock::now() - r0).count();

        game._close_content_menu();
        g.host->advance(1.0 / 60.0);
        after_mb = status_mb("VmRSS");
    }
    state.counters["photo_file_mb"] = g.photo_mb;
    state.counters["level_mb"] = level_mb;
    state.counters["peak_mb"] = peak_mb;
    state.counters["after_close_mb"] = after_mb;
    state.counters["kept_mb"] = after_mb - level_mb;
    state.counters["redraw_ms"] = redraw_ms;
    state.counters["pictures_mb"] = pictures_mb;
}

void BM_GalleryOf30Photographs(benchmark::State& state) { open_and_close_gallery(state, false); }
BENCHMARK(BM_GalleryOf30Photographs)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// For comparison, once: the same screen with every photograph decoded in full (over 1 GB).
void BM_GalleryOf30PhotographsDecodedInFull(benchmark::State& state) { open_and_close_gallery(state, true); }
BENCHMARK(BM_GalleryOf30PhotographsDecodedInFull)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
