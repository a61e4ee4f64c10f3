// The game with its scene and interface: starting the largest level, drawing it offscreen against a
// frame that only clears, and the HUD's layout and drawing.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "apps/host/game_host.h"
#include "engine/app/sdl_offscreen_view.h"
#include "engine/render/font_library.h"
#include "engine/render/font_text_measurer.h"

namespace {

using kelbix::GameHost;

constexpr glm::ivec2 VIEW{1080, 1920};

// Generation plus the 1,800 mesh objects of level 200; the old board is freed as at a frame's end.
void BM_StartLevel200WithScene(benchmark::State& state) {
    GameHost::Options o;
    o.view_size_px = glm::vec2(VIEW);
    GameHost host(o);
    host.start();
    for (auto _ : state) {
        host.main()._start_level(200, true);
        // Inside the timed loop, so freeing the replaced board counts towards the figure and old
        // boards don't pile up from one iteration to the next.
        host.scene()->end_frame();
    }
    state.counters["screws"] = static_cast<double>(host.main().screws.size());
}
BENCHMARK(BM_StartLevel200WithScene)->Unit(benchmark::kMicrosecond);

// A level 200 game ready to draw. Members are destroyed in reverse order, so the fonts outlive the
// measurer and the view made from them. When the fonts fail, view and host both stay null; when
// only the view fails, the host is still built, so callers check the member they need.
struct Drawn {
    std::unique_ptr<engine::FontLibrary> fonts;
    std::unique_ptr<engine::FontTextMeasurer> measurer;
    std::unique_ptr<engine::SdlOffscreenView> view;
    std::unique_ptr<GameHost> host;
    std::string error;

    explicit Drawn(bool hud) {
        fonts = engine::FontLibrary::create("DejaVu Sans", &error);
        if (!fonts) return;
        measurer = std::make_unique<engine::FontTextMeasurer>(*fonts);
        view = engine::SdlOffscreenView::create(VIEW, *fonts, &error);
        GameHost::Options o;
        o.view_size_px = glm::vec2(VIEW);
        // The host keeps a bare pointer, so the measurer must live as long as the host does.
        o.text = hud ? measurer.get() : nullptr;
        host = std::make_unique<GameHost>(o);
        host->start();
        host->main()._start_level(200, true);
        host->advance(0.1);
        host->build_frame();
    }
    ~Drawn() {
        host.reset();
        view.reset();
    }
};

// Times one prepared frame again and again; the game doesn't advance between renders. The null
// view check also covers missing fonts, as the view is made after them.
void draw_frames(benchmark::State& state, bool with_board) {
    Drawn d(false);
    if (!d.view) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    engine::Frame3D frame = d.host->frame_3d();
    // Only the items go; the rest of the frame stays the same, so the gap between the two
    // benchmarks is the cost of the board.
    if (!with_board) frame.items.clear();
    const engine::DrawList ui;
    // One untimed render keeps any first-draw set-up out of the measurement.
    d.view->render(frame, ui);
    for (auto _ : state) {
        d.view->render(frame, ui);
        d.view->renderer().finish();
    }
    state.counters["draw_calls"] = d.view->renderer().stats().draw_calls;
    state.counters["items"] = static_cast<double>(frame.items.size());
}

void BM_ClearOnlyFrame(benchmark::State& state) { draw_frames(state, false); }
void BM_Level200Frame(benchmark::State& state) { draw_frames(state, true); }
BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level200Frame)->Unit(benchmark::kMillisecond);

// CPU only: a full relayout and the recording of every HUD command, at 1080 x 1920.
void BM_HudLayoutAndDraw(benchmark::State& state) {
    Drawn d(true);
    // The view isn't checked, since recording commands doesn't draw to it.
    if (!d.host || !d.host->ui()) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    engine::DrawList list;
    for (auto _ : state) {
        // Emptied on each pass, so the counter below gives the commands of one drawing, not a
        // running total.
        list.clear();
        d.host->ui()->invalidate_layout();
        d.host->main()._layout_ui();
        d.host->ui()->draw(list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_HudLayoutAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
