// The largest level: 120 panels and 480 screws, each a group node with three mesh objects.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/render/frame.h"
#include "engine/scene/camera.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/mesh_instance.h"
#include "engine/scene/point_light.h"
#include "engine/scene/scene.h"
#include "game/main.h"

namespace {

constexpr int PANELS = 120;
// Four for each panel.
constexpr int SCREWS = 480;

engine::MaterialDesc material(glm::vec4 albedo, float roughness) {
    engine::MaterialDesc m;
    m.albedo = albedo;
    m.roughness = roughness;
    // Blending and culling are opposites here: a grain line with alpha 0.32 blends and keeps its
    // back faces, while an opaque part is culled.
    m.blend = albedo.a < 0.999f;
    m.cull_back = !m.blend;
    return m;
}

// Adds 600 group nodes with three meshes each, 2,400 nodes in all, to whatever the board already
// holds. It removes nothing, so a caller that builds again has to empty the board first.
void build_board(engine::Node& board) {
    for (int i = 0; i < PANELS; ++i) {
        auto* panel = board.make_child<engine::Node>("Panel_L1_" + std::to_string(i));
        // Rows of ten: panel 37 stands at x 2.1, y 0.9. At this step of 0.3 the panels overlap,
        // which does not matter as nothing here is drawn.
        panel->set_position({static_cast<float>(i % 10) * 0.3f, static_cast<float>(i / 10) * 0.3f, 0.0f});
        panel->set_rotation_degrees({0.0f, 0.0f, 12.0f});
        const glm::vec3 size{0.9f, 0.5f, 0.12f};
        panel->make_child<engine::MeshInstance>("WoodPanel", engine::box_shape(size),
                                                material({0.7f, 0.5f, 0.3f, 1.0f}, 0.58f));
        for (int k = 0; k < 2; ++k) {
            auto* line = panel->make_child<engine::MeshInstance>(
                "WoodLine", engine::box_shape({0.84f * size.x, 0.018f, 0.018f}), material({0.5f, 0.3f, 0.13f, 0.32f}, 0.95f));
            // For a panel 0.5 high and 0.12 thick this gives y -0.055 and 0.055, and z 0.0648,
            // just in front of the face at 0.06.
            line->set_position({0.0f, (-0.11f + 0.22f * static_cast<float>(k)) * size.y, 0.54f * size.z});
        }
    }
    for (int i = 0; i < SCREWS; ++i) {
        auto* screw = board.make_child<engine::Node>("Screw_" + std::to_string(i) + "_Teal");
        // Rows of twenty: the last screw, 479, stands at x 2.85, y 3.45.
        screw->set_position({static_cast<float>(i % 20) * 0.15f, static_cast<float>(i / 20) * 0.15f, 0.1f});
        auto* head = screw->make_child<engine::MeshInstance>(
            "Head", engine::cylinder_shape(0.135f, 0.148f, 0.062f, 32), material({0.1f, 0.6f, 0.6f, 1.0f}, 0.34f));
        // Only the head is turned, so that its flat end faces the viewer. The bars are its
        // siblings, not its children, and keep the screw's own axes.
        head->set_rotation_degrees({90.0f, 0.0f, 0.0f});
        auto* h = screw->make_child<engine::MeshInstance>("GrooveH", engine::box_shape({0.19f, 0.026f, 0.018f}),
                                                          material({1, 1, 1, 1}, 0.45f));
        h->set_position({0.0f, 0.0f, 0.04f});
        auto* v = screw->make_child<engine::MeshInstance>("GrooveV", engine::box_shape({0.026f, 0.19f, 0.018f}),
                                                          material({1, 1, 1, 1}, 0.45f));
        // Set 0.001 in front of the other bar, so that the two faces do not coincide where they
        // cross.
        v->set_position({0.0f, 0.0f, 0.041f});
    }
}

void BM_CreateLevelNodes(benchmark::State& state) {
    engine::Scene scene;
    engine::Node* board = scene.root().make_child<engine::Node>("LayeredObject");
    for (auto _ : state) {
        build_board(*board);
        benchmark::DoNotOptimize(board->child_count());
        // The board is emptied with the clock stopped. Without this, every round would add another
        // 600 groups to those of the round before, and the time would cover an ever larger tree.
        state.PauseTiming();
        board->queue_free_children();
        scene.end_frame();
        state.ResumeTiming();
    }
    // 3 x (120 + 480) = 1,800 meshes; the group nodes are not counted.
    state.counters["mesh_objects"] = 3 * (PANELS + SCREWS);
}
BENCHMARK(BM_CreateLevelNodes)->Unit(benchmark::kMicrosecond);

void BM_BuildFrame(benchmark::State& state) {
    engine::Scene scene;
    engine::Node* world = scene.root().make_child<engine::Node>("World");
    auto* camera = world->make_child<engine::Camera>("Camera");
    camera->set_position({0.0f, 0.38f, 8.45f});
    // Aimed from the position set just above, so the position has to come first.
    camera->look_at({0.0f, -0.42f, 0.0f});
    scene.set_current_camera(camera);
    world->make_child<engine::DirectionalLight>("Sun", 2.75f)->set_rotation_degrees({-48.0f, -26.0f, 0.0f});
    world->make_child<engine::PointLight>("SoftFill", 1.08f, 12.0f);
    engine::Node* board = world->make_child<engine::Node>("LayeredObject");
    board->set_rotation_degrees({0.0f, -10.0f, 0.0f});
    build_board(*board);

    // One frame serves all rounds, so memory its item list has already taken can be used again
    // instead of being allocated each time.
    engine::Frame3D frame;
    float turn = 0.0f;
    for (auto _ : state) {
        // The board turns under a drag: every world matrix changes.
        turn += 0.1f;
        // Turning this one node is enough, as panels, screws and their meshes all hang below it.
        // At 0.1 degrees a round, 3,600 rounds make a full turn.
        board->set_rotation_degrees({0.0f, turn, 0.0f});
        scene.build_frame(frame, {1080.0f, 1920.0f});
        benchmark::DoNotOptimize(frame.items.data());
    }
    state.counters["items"] = static_cast<double>(frame.items.size());
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond);

// A window dragged between a portrait and a landscape size with the largest level on the board:
// each size change refits the board to the view (480 screws) and the background plane.
void BM_RefitLargestLevelOnResize(benchmark::State& state) {
    // Scene and platform are declared before the game that works with them, so they are destroyed
    // after it.
    engine::Scene scene;
    kelbix::Platform platform;
    platform.scene = &scene;
    platform.view_size_px = {1080.0f, 2340.0f};
    kelbix::Main game(platform);
    game._init_palette();
    game._build_world();
    // The level is built once, outside the timing; the rounds below only change the size of the
    // view.
    game._start_level(200, true);
    const glm::vec2 sizes[] = {{1080.0f, 2340.0f}, {2340.0f, 1080.0f}};
    std::size_t i = 0;
    for (auto _ : state) {
        // The index is raised before use, so the first round takes sizes[1], the landscape size,
        // while the game was set up in portrait. Every round is thus a real change of size;
        // starting with sizes[0] would make the first one a resize to the same view.
        platform.view_size_px = sizes[++i % 2];
        // The new size is stored first, then the game is told of it.
        game._on_viewport_resized();
        benchmark::DoNotOptimize(game.board_root->scale());
    }
    state.counters["screws"] = static_cast<double>(game.screws.size());
}
BENCHMARK(BM_RefitLargestLevelOnResize)->Unit(benchmark::kMicrosecond);

}  // namespace
