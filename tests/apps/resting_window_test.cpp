// The game in its real window on the real clock, resting on level 1: it must sleep instead of
// drawing, and still answer a tap at once.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "apps/host/game_host.h"
#include "engine/app/sdl_app.h"
#include "engine/render/sdl_image_decoder.h"
#include "tests/engine/render/offscreen_support.h"
#include "tests/support/temp_folder.h"

namespace kelbix {
namespace {

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Ends a resting window's wait once the time is up, as a system event would.
class WakeAt {
public:
    explicit WakeAt(std::chrono::steady_clock::time_point when)
        : thread_([this, when] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (done_.wait_until(lock, when, [this] { return cancel_; })) return;
              SDL_Event e;
              std::memset(&e, 0, sizeof(e));
              e.type = SDL_USEREVENT;
              SDL_PushEvent(&e);
          }) {}
    ~WakeAt() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancel_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool cancel_ = false;
    std::thread thread_;
};

void push_click(glm::vec2 at, Uint32 type) {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    SDL_PushEvent(&e);
}

TEST(RestingWindow, LevelOneAtRestUsesAlmostNoCpuAndATapIsDrawnInTheNextFrame) {
    engine::keep_gl_driver_loaded();
    engine::AppConfig config;
    config.offscreen = true;
    std::string error;
    auto app = engine::SdlApp::create(config, &error);
    ASSERT_TRUE(app) << error;
    const engine::SdlImageDecoder images;
    testing::TempFolder user;
    GameHost::Options options;
    options.view_size_px = glm::vec2(app->view_size());
    options.text = &app->text_measurer();
    options.images = &images;
    options.content_root = KELBIX_SOURCE_DIR;
    options.user_dir = user.path();
    GameHost host(options);
    host.attach(app->hooks());
    host.start();

    // Let the opening animations end; bounded, and they must end. A slow (sanitised) build draws
    // slowly, and a frame never moves time on by more than 0.1 s, so the bound is generous.
    const auto settle_end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app->hooks().animating() && std::chrono::steady_clock::now() < settle_end) ASSERT_TRUE(app->step());
    ASSERT_FALSE(app->hooks().animating()) << "level 1 never came to rest";

    constexpr double REST_SECONDS = 10.0;
    const std::int64_t drawn_before = app->frames_drawn();
    const double cpu_before = process_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(REST_SECONDS));
    {
        WakeAt wake(end);
        while (std::chrono::steady_clock::now() < end) ASSERT_TRUE(app->step());
    }
    const double cpu = process_cpu_seconds() - cpu_before;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(cpu / wall, 0.02) << cpu << " s of CPU in " << wall << " s at rest";
    EXPECT_EQ(app->frames_drawn(), drawn_before) << "frames drawn while nothing moved";

    // A tap on a screw that can be tapped: the very next frame shows it leave.
    int tapped = -1;
    glm::vec2 at{0.0f};
    for (const ScrewData& screw : host.main().screws) {
        at = host.main().camera->world_to_screen(screw.node->world_position(), host.view_size());
        if (!screw.removed && host.main()._pick_screw_by_screen_point(glm::dvec2(at)) == screw.id) {
            tapped = screw.id;
            break;
        }
    }
    ASSERT_GE(tapped, 0);
    push_click(at, SDL_MOUSEBUTTONDOWN);
    push_click(at, SDL_MOUSEBUTTONUP);
    ASSERT_TRUE(app->step());
    EXPECT_EQ(app->frames_drawn(), drawn_before + 1);
    EXPECT_TRUE(app->hooks().animating()) << "the screw's flight";
}

}  // namespace
}  // namespace kelbix
