// Colour marks on the largest level: switching them on the board, starting the level with them
// on, and drawing it offscreen (the marks add a few cylinder kinds, so a few draw calls).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "apps/host/game_host.h"
#include "engine/app/sdl_offscreen_view.h"
#include "engine/render/font_library.h"

namespace {

using kelbix::GameHost;

constexpr glm::ivec2 VIEW{1080, 1920};

std::unique_ptr<GameHost> level_200(bool marks) {
    GameHost::Options o;
    o.view_size_px = glm::vec2(VIEW);
    auto host = std::make_unique<GameHost>(o);
    host->start();
    host->main().settings.set_colour_marks(marks);
    host->main()._start_level(200, true);
    host->scene()->end_frame();
    return host;
}

// Both ways, with the faces taken off freed as at a frame's end.
void BM_SwitchMarksTwiceOnLevel200(benchmark::State& state) {
    auto host = level_200(false);
    kelbix::Main& game = host->main();
    for (auto _ : state) {
        game.settings.set_colour_marks(!game.settings.colour_marks());
        game._apply_settings();
        game.settings.set_colour_marks(!game.settings.colour_marks());
        game._apply_settings();
        host->scene()->end_frame();
    }
    state.counters["screws"] = static_cast<double>(game.screws.size());
}
BENCHMARK(BM_SwitchMarksTwiceOnLevel200)->Unit(benchmark::kMicrosecond);

void BM_StartLevel200(benchmark::State& state) {
    auto host = level_200(state.range(0) != 0);
    for (auto _ : state) {
        host->main()._start_level(200, true);
        host->scene()->end_frame();
    }
}
BENCHMARK(BM_StartLevel200)->ArgName("marks")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Level200Frame(benchmark::State& state) {
    std::string error;
    auto fonts = engine::FontLibrary::create("DejaVu Sans", &error);
    auto view = fonts ? engine::SdlOffscreenView::create(VIEW, *fonts, &error) : nullptr;
    if (!view) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto host = level_200(state.range(0) != 0);
    host->advance(0.1);
    host->build_frame();
    const engine::Frame3D frame = host->frame_3d();
    const engine::DrawList ui;
    view->render(frame, ui);
    for (auto _ : state) {
        view->render(frame, ui);
        view->renderer().finish();
    }
    state.counters["draw_calls"] = view->renderer().stats().draw_calls;
    state.counters["items"] = static_cast<double>(frame.items.size());
    host.reset();
    view.reset();
}
BENCHMARK(BM_Level200Frame)->ArgName("marks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
