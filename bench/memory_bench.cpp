// Resident memory of the game in its window: at the first frame, and after playing levels 1 to 20
// and opening every screen. The game plays on the virtual clock (fast); every level and screen
// is drawn by the window's renderer, so pictures, textures, glyphs and targets all take their share.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "apps/host/game_host.h"
#include "apps/survey/simple_player.h"
#include "engine/app/sdl_app.h"
#include "engine/render/sdl_image_decoder.h"
#include "tests/support/temp_folder.h"

namespace {

using kelbix::GameHost;
using kelbix::Main;

double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0.0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0.0;
}

struct Window {
    std::unique_ptr<engine::SdlApp> app;
    const engine::SdlImageDecoder images;
    std::unique_ptr<GameHost> host;
    std::string error;

    explicit Window(const std::string& user_dir) {
        engine::AppConfig config;
        config.offscreen = true;
        config.vsync = false;
        app = engine::SdlApp::create(config, &error);
        if (!app) return;
        GameHost::Options o;
        o.view_size_px = glm::vec2(app->view_size());
        o.text = &app->text_measurer();
        o.images = &images;
        o.content_root = KELBIX_CONTENT_ROOT;
        o.user_dir = user_dir;
        host = std::make_unique<GameHost>(o);
        host->start();
    }
    ~Window() {
        host.reset();
        app.reset();
    }

    // Plays on for `seconds`, then draws the frame as the window would. The window comes to rest
    // after each level and screen here, and gives freed memory back as it does.
    void show(double seconds) {
        host->advance(seconds);
        host->build_frame();
        app->renderer().render(host->frame_3d(), host->frame_ui(), app->view_size());
        app->renderer().present(app->view_size());
    }

    void play_level(int level) {
        Main& m = host->main();
        m._start_level(level, true);
        show(0.5);
        const std::size_t limit = m.screws.size() + m.slots.size() + 1;
        for (std::size_t move = 0; move < limit && !m.level_complete; ++move) {
            const int id = kelbix::next_playable_screw(m);
            if (id >= 0) {
                m._attempt_remove_screw(id);
            } else {
                int closed = -1;
                for (const auto& slot : m.slots)
                    if (!slot.unlocked && closed < 0) closed = slot.index;
                if (closed < 0) break;
                m._on_unlock_slot(closed);
            }
            show(0.3);
        }
        show(1.0);
        engine::SdlApp::release_freed_memory();
    }

    void open_screen(void (Main::*open)()) {
        (host->main().*open)();
        show(1.0);
        engine::SdlApp::release_freed_memory();
        host->main()._close_content_menu();
        show(1.0);
        engine::SdlApp::release_freed_memory();
    }
};

// Goal: below 150 MB after the levels and screens.
void BM_ResidentMemoryAfterTwentyLevelsAndEveryScreen(benchmark::State& state) {
    const kelbix::testing::TempFolder folder("kelbix-memory");
    if (folder.path().empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    double at_first_frame = 0.0;
    double after = 0.0;
    for (auto _ : state) {
        Window w(folder.path());
        if (!w.app) {
            state.SkipWithError(w.error.c_str());
            break;
        }
        w.show(0.5);
        engine::SdlApp::release_freed_memory();
        at_first_frame = resident_mb();
        for (int level = 1; level <= 20; ++level) w.play_level(level);
        w.open_screen(&Main::_on_packs_pressed);
        w.open_screen(&Main::_on_gallery_pressed);
        w.open_screen(&Main::_on_account_pressed);
        after = resident_mb();
    }
    state.counters["rss_start_mb"] = at_first_frame;
    state.counters["rss_after_mb"] = after;
}
BENCHMARK(BM_ResidentMemoryAfterTwentyLevelsAndEveryScreen)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
