#pragma once

#include <gtest/gtest.h>

#include "engine/anim/tween_manager.h"
#include "engine/scene/camera.h"
#include "engine/scene/mesh_instance.h"
#include "engine/scene/scene.h"
#include "game/main.h"

namespace kelbix::testing {

// A controller with a scene and animations but no renderer, on a virtual clock.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() : platform(make_platform(scene, tweens)), game(platform) { game._on_startup(); }

    static Platform make_platform(engine::Scene& s, engine::TweenManager& t) {
        Platform p;
        p.scene = &s;
        p.tweens = &t;
        p.view_size_px = {1080.0f, 1920.0f};
        return p;
    }

    // Frames of 1/60 s, in the frame order: animations, then removals.
    void advance(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) {
            tweens.advance(std::min(1.0 / 60.0, seconds - t));
            scene.end_frame();
        }
    }

    glm::dvec2 screen_of(int screw_id) const {
        const auto* node = game.screws[static_cast<std::size_t>(screw_id)].node;
        return glm::dvec2(game.camera->world_to_screen(node->world_position(), platform.view_size_px));
    }

    // Gives box 0 the colour of this screw, so a tap on it is a move.
    void open_box_for(int screw_id, int capacity = 3) {
        auto& slot = game.slots[0];
        const auto& screw = game.screws[static_cast<std::size_t>(screw_id)];
        slot.color_name = screw.color_name;
        slot.color_value = screw.color_value;
        slot.capacity = capacity;
        slot.filled = 0;
    }

    int first_exposed_screw() const {
        for (const auto& s : game.screws)
            if (!s.removed && game._part_exposed(game.parts[static_cast<std::size_t>(s.part_id)])) return s.id;
        return -1;
    }

    engine::Scene scene;
    engine::TweenManager tweens;
    Platform platform;
    Main game;
};

inline void expect_vec_near(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace kelbix::testing
