// The game in its window, resting on level 1 on the real clock: frames drawn per second of rest
// (goal: 0) and the share of one core the process uses meanwhile (goal: at most 2 %).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "apps/host/game_host.h"
#include "engine/app/sdl_app.h"
#include "engine/render/sdl_image_decoder.h"

namespace {

using kelbix::GameHost;

// User and system time of all threads of the process together, so work done off the main thread
// counts too.
double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void wake_window() {
    SDL_Event e;
    // The event is a union, so all of it is cleared before the type is set. SDL copies it into its
    // queue, which may be done from another thread, as the waker below does.
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
}

void BM_RestOnLevelOne(benchmark::State& state) {
    engine::AppConfig config;
    config.offscreen = true;
    std::string error;
    auto app = engine::SdlApp::create(config, &error);
    if (!app) {
        state.SkipWithError(error.c_str());
        return;
    }
    const engine::SdlImageDecoder images;
    GameHost::Options o;
    o.view_size_px = glm::vec2(app->view_size());
    o.text = &app->text_measurer();
    o.images = &images;
    o.content_root = KELBIX_CONTENT_ROOT;
    {
        // The host gets pointers to the app's text measurer and to the images, so this inner block
        // ends its life before theirs.
        GameHost host(o);
        host.attach(app->hooks());
        host.start();
        // Start-up animation is played out before anything is measured. The limit of 10 seconds
        // keeps one that does not end from holding the benchmark here.
        const auto settle_end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (app->hooks().animating() && std::chrono::steady_clock::now() < settle_end) app->step();

        // Each round overwrites both values, so the counters show the last of the three rounds.
        double drawn_per_second = 0.0;
        double core_share = 0.0;
        for (auto _ : state) {
            constexpr auto REST = std::chrono::seconds(2);
            const std::int64_t drawn = app->frames_drawn();
            const double cpu = process_cpu_seconds();
            const auto start = std::chrono::steady_clock::now();
            // The one event ends the rest; the window draws nothing for it.
            std::thread waker([REST] {
                // The loop below looks at the clock only between steps, and a resting step may
                // wait for an event. This sleep begins after `start` was taken, so the event comes
                // once the 2 seconds are over and the loop then ends.
                std::this_thread::sleep_for(REST);
                wake_window();
            });
            while (std::chrono::steady_clock::now() - start < REST) app->step();
            // A thread must be joined before its object is destroyed, or the program is
            // terminated.
            waker.join();
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(wall);
            drawn_per_second = static_cast<double>(app->frames_drawn() - drawn) / wall;
            // Divided by the time measured, not by the nominal 2 seconds: 0.03 s of processor time
            // in 2 s gives 0.015, shown as 1.5 percent.
            core_share = (process_cpu_seconds() - cpu) / wall;
        }
        state.counters["frames_drawn_per_s"] = drawn_per_second;
        state.counters["core_percent"] = core_share * 100.0;
    }
}
BENCHMARK(BM_RestOnLevelOne)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
