// One write of the progress file with a long history: 200 cleared levels, 50 gallery images; and
// the reading of files of many keys.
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

// A file of `n` keys, as a damaged or hostile one may be, every `per_section` of them under a
// header of their own: the reading must stay linear in it.
std::string many_keys(std::int64_t n, std::int64_t per_section) {
    std::string text = "[progress]\n\nlevel=12\n";
    for (std::int64_t i = 0; i < n; ++i) {
        if (i % per_section == 0) text += "[s" + std::to_string(i / per_section) + "]\n";
        text += "key_" + std::to_string(i) + "=\"value " + std::to_string(i) + "\"\n";
    }
    return text;
}

// All keys in one section, and every key in a section of its own.
void BM_ParseManyKeys(benchmark::State& state) {
    const std::string text = many_keys(state.range(0), state.range(1) ? 1 : state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(kelbix::ProgressFile::parse(text));
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseManyKeys)
    ->ArgsProduct({{10000, 40000, 160000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ParseManyKeys)
    ->ArgsProduct({{10000, 40000, 160000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The whole start-up reading of such a file: parsed, checked, kept aside as damaged once.
void BM_LoadManyKeys(benchmark::State& state) {
    Game g;
    if (g.dir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    g.files.write_atomic(engine::join_path(g.dir, kelbix::Main::SAVE_FILE_NAME),
                         many_keys(state.range(0), state.range(0)));
    for (auto _ : state) g.main->_load_progress();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadManyKeys)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Long lists instead of many keys: `n` distinct pack ids, each list element cleaned and kept once.
void BM_LoadLongPackLists(benchmark::State& state) {
    Game g;
    if (g.dir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string ids;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        ids += (i ? ", \"Pack " : "\"Pack ") + std::to_string(i) + "\"";
    g.files.write_atomic(engine::join_path(g.dir, kelbix::Main::SAVE_FILE_NAME),
                         "[content]\n\nunlocked_pack_ids=[" + ids + "]\nactive_pack_ids=[" + ids + "]\n");
    for (auto _ : state) g.main->_load_progress();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadLongPackLists)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
