// One write of the progress file with a long history: 200 cleared levels, 50 gallery images.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/io/file_system.h"
#include "game/main.h"

namespace {

struct Game {
    engine::FileSystem files;
    kelbix::Platform platform;
    std::string dir;
    std::unique_ptr<kelbix::Main> main;

    Game() {
        std::string pattern = "/tmp/kelbix-progress-bench-XXXXXX";
        if (::mkdtemp(pattern.data())) dir = pattern;
        platform.files = &files;
        platform.user_dir = dir;
        main = std::make_unique<kelbix::Main>(platform);
        for (int level = 1; level <= 200; ++level) main->completed_level_ids.emplace_back(level);
        for (int i = 0; i < 50; ++i) {
            const std::string path = "res://image_packs/default/picture_" + std::to_string(i) + ".png";
            main->discovered_image_paths.push_back(path);
            main->saved_gallery_paths.push_back(path);
        }
    }
    ~Game() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

// The whole write as the game does it: the document, its text, the file flushed and renamed.
void BM_SaveProgress(benchmark::State& state) {
    Game g;
    if (g.dir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state) g.main->_save_progress();
    state.counters["bytes"] = static_cast<double>(g.files.read_text(g.main->save_path).value_or("").size());
}
BENCHMARK(BM_SaveProgress)->Unit(benchmark::kMicrosecond);

// A loaded cloud save listing range(0) pack ids in both pack lists: applied, written twice, the
// registry rescanned and the level started. The 40,000 ids are about 350 KB of JSON.
void BM_ApplyCloudSave(benchmark::State& state) {
    Game g;
    if (g.dir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    g.main->_init_palette();
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (int i = 0; i < state.range(0); ++i) ids.push_back("store_pack_" + std::to_string(i));
    const nlohmann::ordered_json answer = {
        {"ok", true}, {"save", {{"current_level", 12}, {"unlocked_pack_ids", ids}, {"active_pack_ids", ids}}}};
    for (auto _ : state) g.main->_qw_apply_cloud_save(answer);
    state.counters["json_bytes"] = static_cast<double>(answer.dump().size());
}
BENCHMARK(BM_ApplyCloudSave)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

// A library answer owning range(0) packs, none downloaded yet: at the largest list taken, and a
// list of 16,000 that is refused whole.
void BM_ApplyLibrary(benchmark::State& state) {
    Game g;
    if (g.dir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    nlohmann::ordered_json owned = nlohmann::ordered_json::array();
    for (int i = 0; i < state.range(0); ++i)
        owned.push_back({{"slug", "store_pack_" + std::to_string(i)}, {"owned", true}});
    const nlohmann::ordered_json answer = {{"ok", true}, {"owned_packs", owned}};
    for (auto _ : state) {
        state.PauseTiming();
        g.main->_scan_background_images();
        g.main->qw_download_queue.clear();
        state.ResumeTiming();
        g.main->_qw_apply_library(answer);
    }
    state.counters["registry_packs"] = static_cast<double>(g.main->image_packs.size());
}
BENCHMARK(BM_ApplyLibrary)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

// The text alone, without the disk.
void BM_SerializeProgress(benchmark::State& state) {
    kelbix::ProgressFile doc;
    kelbix::ProgressFile::List levels;
    kelbix::ProgressFile::List paths;
    for (int level = 1; level <= 200; ++level) levels.emplace_back(std::int64_t{level});
    for (int i = 0; i < 50; ++i)
        paths.emplace_back("res://image_packs/default/picture_" + std::to_string(i) + ".png");
    doc.set("progress", "completed_level_ids", levels);
    doc.set("gallery", "discovered_image_paths", paths);
    doc.set("gallery", "saved_gallery_paths", paths);
    for (auto _ : state) benchmark::DoNotOptimize(doc.serialize());
}
BENCHMARK(BM_SerializeProgress)->Unit(benchmark::kMicrosecond);

void BM_ParseProgress(benchmark::State& state) {
    Game g;
    if (g.dir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    g.main->_save_progress();
    const std::string text = g.files.read_text(g.main->save_path).value_or("");
    for (auto _ : state) benchmark::DoNotOptimize(kelbix::ProgressFile::parse(text));
}
BENCHMARK(BM_ParseProgress)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
