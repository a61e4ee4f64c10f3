// Image content: a rescan of five packaged packs of 200 images each, applying a level background
// from a 2048 × 2048 JPEG (decoding on the main thread, as at every level start), installing
// a downloaded pack while frames run, decoding each packaged picture kind at the background's
// size, and refusing pictures whose headers claim sizes past the limits.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "apps/host/game_host.h"
#include "engine/render/sdl_image_decoder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using kelbix::GameHost;

using kelbix::testing::TempFolder;

void BM_RescanFivePacksOf200Images(benchmark::State& state) {
    TempFolder tmp;
    const std::string content = tmp.path() + "/content";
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
    o.user_dir = tmp.path();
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
    const std::string content = tmp.path() + "/content";
    fs::create_directories(content + "/image_packs/default");
    if (!write_jpeg(content + "/image_packs/default/photo.jpg", 2048)) {
        state.SkipWithError("cannot write the JPEG");
        return;
    }
    const engine::SdlImageDecoder decoder;
    GameHost::Options o;
    o.content_root = content;
    o.user_dir = tmp.path();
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

// A 20 MB pack (twenty 1 MB pictures, stored) installed while frames of 1/60 s run: the install
// is handed over in one frame, written and unpacked beside the frames, and applied in a later
// one. Counters: the longest frame, the hand-over frame and the frame that applies the install
// (rescan, background, progress write), in milliseconds, and the frames run; the iteration time
// is the whole install, from the hand-over to the pack in place.
void BM_InstallTwentyMegabytePackWhileFramesRun(benchmark::State& state) {
    TempFolder tmp;
    const std::string content = tmp.path() + "/content";
    fs::create_directories(content + "/image_packs/default");
    if (!write_jpeg(content + "/image_packs/default/photo.jpg", 1024)) {
        state.SkipWithError("cannot write the JPEG");
        return;
    }
    // Twenty pictures of 1 MB each, stored as they are, as a pack of photographs would be.
    std::vector<std::string> pictures;
    for (int i = 0; i < 20; ++i) {
        std::string bytes(1 << 20, '\0');
        std::uint32_t noise = 7u + static_cast<std::uint32_t>(i);
        for (char& c : bytes) {
            noise = noise * 1664525u + 1013904223u;
            c = static_cast<char>(noise >> 24);
        }
        pictures.push_back(std::move(bytes));
    }
    const std::string scratch = tmp.path() + "/pack.zip";
    int error = 0;
    zip_t* archive = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        state.SkipWithError("cannot make the archive");
        return;
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        zip_source_t* source = zip_source_buffer(archive, pictures[i].data(), pictures[i].size(), 0);
        const zip_int64_t index =
            zip_file_add(archive, ("photos/p" + std::to_string(i) + ".jpg").c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index >= 0) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    std::ifstream in(scratch, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    const engine::SdlImageDecoder decoder;
    GameHost::Options o;
    o.content_root = content;
    o.user_dir = tmp.path() + "/user";
    o.images = &decoder;
    fs::create_directories(o.user_dir);
    GameHost host(o);
    host.start();
    host.advance(1.0 / 60.0);

    using Clock = std::chrono::steady_clock;
    double longest_ms = 0.0, handover_ms = 0.0, apply_ms = 0.0;
    int frames = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The frame whose delivery hands the archive over.
        auto frame_start = Clock::now();
        host.main()._qw_install_pack_zip("photo_pack", bytes);
        host.run_frame(1.0 / 60.0);
        handover_ms = std::chrono::duration<double, std::milli>(Clock::now() - frame_start).count();
        longest_ms = std::max(longest_ms, handover_ms);
        frames = 1;
        // Bounded: a minute of frames at most.
        for (int i = 0; i < 3600 && host.main()._has_background_work(); ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
            frame_start = Clock::now();
            host.run_frame(1.0 / 60.0);
            apply_ms = std::chrono::duration<double, std::milli>(Clock::now() - frame_start).count();
            longest_ms = std::max(longest_ms, apply_ms);
            ++frames;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (host.main()._has_background_work() || host.main().last_message != "Downloaded pack: Photo Pack") {
            state.SkipWithError("the pack was not installed");
            return;
        }
    }
    state.counters["longest_frame_ms"] = longest_ms;
    state.counters["handover_frame_ms"] = handover_ms;
    state.counters["apply_frame_ms"] = apply_ms;
    state.counters["frames"] = frames;
    state.counters["archive_mb"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_InstallTwentyMegabytePackWhileFramesRun)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Each kind of the packaged default pack, decoded for a 1080 × 1920 view as a level start does.
void BM_DecodeEachPackagedKindForTheBackground(benchmark::State& state) {
    static const char* const NAMES[] = {"mandala_sun.png", "alpine_dawn.jpg", "calm_sunset_sea.webp",
                                        "tumbling_blocks.bmp", "vector_valley.svg"};
    const std::string path = std::string(KELBIX_SOURCE_DIR) + "/image_packs/default/" + NAMES[state.range(0)];
    const engine::SdlImageDecoder decoder;
    engine::ImageRef image;
    for (auto _ : state) {
        image = decoder.decode_file_fit(path, 1920, 1920);
        benchmark::DoNotOptimize(image.get());
    }
    if (!image) {
        state.SkipWithError("the picture did not decode");
        return;
    }
    state.SetLabel(NAMES[state.range(0)]);
    state.counters["width"] = image->width;
    state.counters["height"] = image->height;
}
BENCHMARK(BM_DecodeEachPackagedKindForTheBackground)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void put_be32(std::string& out, std::uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(v >> shift));
}

// Files a few dozen bytes long whose headers claim 16000 × 16000 pixels (the PNG with valid
// checksums, so a decoder reads on to its pixels), and a PNG under a BMP's name. Counter: the
// growth of the process's peak memory over all iterations, in MB.
void BM_RefuseHostilePictures(benchmark::State& state) {
    TempFolder tmp;
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr = "IHDR";
    put_be32(ihdr, 16000);
    put_be32(ihdr, 16000);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    put_be32(png, 13);
    png += ihdr;
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : ihdr) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put_be32(png, ~crc);
    put_be32(png, 4096);
    png += "IDAT\x78\x01";
    std::string bmp = "BM";
    bmp += std::string(12, '\0');
    for (std::uint32_t v : {40u, 16000u, 16000u}) {
        for (int shift : {0, 8, 16, 24}) bmp.push_back(static_cast<char>(v >> shift));
    }
    bmp += std::string("\x01\x00\x20\x00", 4);
    bmp.resize(54, '\0');
    const std::string webp = std::string("RIFF\x16\x00\x00\x00WEBPVP8X\x0a\x00\x00\x00", 20) +
                             std::string("\x00\x00\x00\x00\x7f\x3e\x00\x7f\x3e\x00", 10);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"huge.png", png}, {"huge.bmp", bmp}, {"huge.webp", webp}, {"png_as.bmp", png}};
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files) {
        paths.push_back(tmp.path() + "/" + name);
        std::ofstream(paths.back(), std::ios::binary) << bytes;
    }
    const engine::SdlImageDecoder decoder;
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        for (const std::string& path : paths) {
            if (decoder.decode_file_fit(path, 1920, 1920)) {
                state.SkipWithError("a hostile picture decoded");
                return;
            }
        }
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    state.counters["files"] = static_cast<double>(paths.size());
    state.counters["peak_growth_mb"] = static_cast<double>(after.ru_maxrss - before.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_RefuseHostilePictures)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
