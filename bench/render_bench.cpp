// One drawn frame of a board as large as the game's largest level, offscreen at phone size,
// against a frame that only clears, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "engine/app/sdl_offscreen_view.h"
#include "engine/render/font_library.h"

namespace {

// The view's size in pixels and the projection's aspect both come from this, 1080 / 1920 = 0.5625,
// so the picture is not stretched.
constexpr glm::ivec2 VIEW{1080, 1920};

engine::DrawItem box(glm::vec3 size, glm::vec4 albedo, const glm::mat4& world, float roughness) {
    engine::DrawItem item;
    item.shape.kind = engine::MeshKind::Box;
    item.shape.size = size;
    item.material.albedo = albedo;
    item.material.roughness = roughness;
    // An alpha of 0.999 or more keeps the material's defaults. The grain lines, at 0.32, blend and
    // also show their back faces.
    if (albedo.a < 0.999f) {
        item.material.blend = true;
        item.material.cull_back = false;
    }
    item.world = world;
    return item;
}

// Both benchmarks start from this frame: the same clear colour, camera and lights, and no items.
// What the board's frame costs beyond it is therefore the cost of its items.
engine::Frame3D camera_only() {
    engine::Frame3D f;
    f.clear_color = {0.52f, 0.86f, 1.0f, 1.0f};
    f.has_camera = true;
    f.camera_position = {0.0f, 0.38f, 8.45f};
    f.view = glm::lookAt(f.camera_position, glm::vec3(0.0f, -0.42f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    f.projection = glm::perspective(glm::radians(34.0f), static_cast<float>(VIEW.x) / static_cast<float>(VIEW.y),
                                    0.05f, 100.0f);
    // The three numbers are rounded and their length is about 0.9995, so they are normalized to a
    // true unit direction.
    f.sun = {true, glm::normalize(glm::vec3(0.293f, -0.743f, -0.601f)), 2.75f};
    f.fill = {true, {2.2f, 2.4f, 4.4f}, 1.08f, 12.0f};
    return f;
}

// 120 panels in 6 layers of 5 x 4, each with two translucent grain lines and four screws of a
// 32-segment head and a cross of two bars: 1,800 items.
engine::Frame3D largest_board() {
    engine::Frame3D f = camera_only();
    // Read from the right: halved, turned by -10 degrees about y, then moved. Every item's matrix
    // starts from this one, so the sizes below are in board units: a panel 1.1 wide takes 0.55 in
    // the world.
    const glm::mat4 board = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.62f, 0.18f)) *
                            glm::rotate(glm::mat4(1.0f), glm::radians(-10.0f), glm::vec3(0, 1, 0)) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));  // fits the view, as the level start does
    const glm::vec4 colours[4] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.7f, 0.3f, 1}, {0.2f, 0.4f, 0.95f, 1}, {0.95f, 0.85f, 0.2f, 1}};
    for (int p = 0; p < 120; ++p) {
        // Panel 67, for example, is in layer 3, row 1, column 2.
        const int layer = p / 20, row = (p % 20) / 5, col = p % 5;
        const glm::vec3 size{1.1f, 0.9f, 0.14f};
        // Subtracting 2 and 1.5 centres the grid on the board. The steps of 1.15 and 0.95 leave
        // gaps of 0.05 between panels of 1.1 by 0.9, and layers 0.3 apart leave 0.16 behind a
        // panel 0.14 thick. Panel 67 lands at (0, -0.475, -0.9).
        const glm::mat4 at = board * glm::translate(glm::mat4(1.0f), glm::vec3(1.15f * static_cast<float>(col - 2),
                                                                              0.95f * (static_cast<float>(row) - 1.5f),
                                                                              -0.3f * static_cast<float>(layer)));
        f.items.push_back(box(size, {0.9f, 0.6f, 0.25f, 1.0f}, at, 0.58f));
        for (int i = 0; i < 2; ++i) {
            // The lines lie 0.099 below and above the middle. Their centre is at z 0.0756 with the
            // panel's face at 0.07, so each is partly sunk in the wood and its front stands clear
            // of it.
            const glm::vec3 offset{0.0f, (-0.11f + 0.22f * static_cast<float>(i)) * size.y, 0.54f * size.z};
            f.items.push_back(box({0.84f * size.x, 0.018f, 0.018f}, {0.5f, 0.3f, 0.13f, 0.32f},
                                  glm::translate(at, offset), 0.95f));
        }
        for (int s = 0; s < 4; ++s) {
            // Screws 0 to 3 go top left, top right, bottom left, bottom right. The 0.031 is half
            // the head's height of 0.062, so the head sits on the panel's face instead of in it.
            const glm::mat4 screw = glm::translate(
                at, glm::vec3(s % 2 == 0 ? -0.35f : 0.35f, s < 2 ? 0.25f : -0.25f, 0.5f * size.z + 0.031f));
            engine::DrawItem head;
            head.shape = {engine::MeshKind::Cylinder, glm::vec3(1.0f), 0.135f, 0.148f, 0.062f, 32};
            // The four screws of a panel get four different colours, and each panel starts one
            // colour further: panel 5 takes 1, 2, 3, 0.
            head.material.albedo = colours[(p + s) % 4];
            head.material.roughness = 0.34f;
            // The quarter turn about x points the cylinder's axis out of the panel. It goes into
            // the head's matrix alone; the bars below use the unturned one.
            head.world = glm::rotate(screw, glm::radians(90.0f), glm::vec3(1, 0, 0));
            f.items.push_back(head);
            f.items.push_back(box({0.19f, 0.026f, 0.018f}, {1, 1, 1, 1}, glm::translate(screw, {0, 0, 0.04f}), 0.45f));
            // This bar lies 0.001 further out than the other, so their front faces do not share a
            // plane and flicker where they cross.
            f.items.push_back(box({0.026f, 0.19f, 0.018f}, {1, 1, 1, 1}, glm::translate(screw, {0, 0, 0.041f}), 0.45f));
        }
    }
    return f;
}

struct Offscreen {
    // Declared before the view, so destroyed after it: the view is created with a reference to
    // these fonts.
    std::unique_ptr<engine::FontLibrary> fonts;
    std::unique_ptr<engine::SdlOffscreenView> view;
    std::string error;

    Offscreen() {
        fonts = engine::FontLibrary::create("DejaVu Sans", &error);
        // Without fonts the view stays null too, so a caller has to check the view alone.
        if (fonts) view = engine::SdlOffscreenView::create(VIEW, *fonts, &error);
    }
};

void run_frames(benchmark::State& state, const engine::Frame3D& frame) {
    Offscreen offscreen;
    if (!offscreen.view) {
        state.SkipWithError(offscreen.error.c_str());
        return;
    }
    const engine::DrawList ui;
    offscreen.view->render(frame, ui);  // first use uploads the meshes
    for (auto _ : state) {
        offscreen.view->render(frame, ui);
        // GL may return from a draw call before the drawing is done, so the finish is part of the
        // timed round.
        offscreen.view->renderer().finish();
    }
    const engine::RenderStats& stats = offscreen.view->renderer().stats();
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["items"] = stats.items;
}

// The frame is built once, before the timed loop, here and for the board below: only drawing is
// measured.
void BM_ClearOnlyFrame(benchmark::State& state) { run_frames(state, camera_only()); }

void BM_LargestBoardFrame(benchmark::State& state) { run_frames(state, largest_board()); }

}  // namespace

BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestBoardFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
