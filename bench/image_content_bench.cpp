// Image content: a rescan of five packaged packs of 200 images each, and applying a level
// background from a 2048 × 2048 JPEG (decoding on the main thread, as at every level start).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/host/game_host.h"
#include "engine/render/sdl_image_decoder.h"

namespace {

namespace fs = std::filesystem;
using kelbix::GameHost;

// A folder of its own for one benchmark, removed afterwards.
struct TempFolder {
    std::string path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kelbix-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

void BM_RescanFivePacksOf200Images(benchmark::State& state) {
    TempFolder tmp;
    const std::string content = tmp.path + "/content";
    const char* packs[] = {"default", "starter_animals", "ocean", "Mega Space", "classic_cars"};
    for (const char* pack : packs) {
        const fs::path folder = fs::path(content) / "image_packs" / pack;
        fs::create_directories(folder);
        for (int i = 0; i < 200; ++i) {
            // Half the images listed only through their companion, as packaged builds do.
            const std::string name = "image_" + std::to_string(i) + (i % 2 ? ".png.import" : ".png");
            std::ofstream(folder / name) << "x";
        }
    }
    GameHost::Options o;
    o.display = false;
    o.content_root = content;
    o.user_dir = tmp.path;
    GameHost host(o);
    for (auto _ : state) {
        host.main()._scan_background_images();
        benchmark::DoNotOptimize(host.main().background_image_paths.data());
    }
    state.counters["packs"] = static_cast<double>(host.main().image_packs.size());
    state.counters["background"] = static_cast<double>(host.main().background_image_paths.size());
}
BENCHMARK(BM_RescanFivePacksOf200Images)->Unit(benchmark::kMicrosecond);

bool write_jpeg(const std::string& path, int size) {
    const auto n = static_cast<std::size_t>(size);
    std::vector<std::uint8_t> px(n * n * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / size);
            p[1] = static_cast<std::uint8_t>(y * 255 / size);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
            p[3] = 255;
        }
    }
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(px.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SaveJPG(s, path.c_str(), 90) == 0;
    SDL_FreeSurface(s);
    return ok;
}

void BM_ApplyBackgroundFrom2048Jpeg(benchmark::State& state) {
    TempFolder tmp;
    const std::string content = tmp.path + "/content";
    fs::create_directories(content + "/image_packs/default");
    if (!write_jpeg(content + "/image_packs/default/photo.jpg", 2048)) {
        state.SkipWithError("cannot write the JPEG");
        return;
    }
    const engine::SdlImageDecoder decoder;
    GameHost::Options o;
    o.content_root = content;
    o.user_dir = tmp.path;
    o.images = &decoder;
    GameHost host(o);
    host.start();
    if (!host.main().background_material || !host.main().background_material->texture) {
        state.SkipWithError("the background did not load");
        return;
    }
    for (auto _ : state) {
        host.main()._apply_level_background(1);
        benchmark::DoNotOptimize(host.main().background_material->texture.get());
    }
}
BENCHMARK(BM_ApplyBackgroundFrom2048Jpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
