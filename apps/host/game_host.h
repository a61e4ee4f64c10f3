#pragma once

#include <memory>

#include <glm/vec2.hpp>

#include "engine/anim/tween_manager.h"
#include "engine/input/events.h"
#include "engine/render/frame.h"
#include "engine/scene/scene.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_root.h"
#include "game/main.h"

namespace kelbix {

// Holds the game and the engine pieces it runs on, and runs one frame's work in the fixed order:
// pointer events (interface first, then the board), animations, deferred calls, removals. The
// window app and the QA driver both drive the game through it.
class GameHost {
public:
    struct Options {
        bool display = true;  // false: no world, no interface, the rules alone
        glm::vec2 view_size_px{1080.0f, 1920.0f};
        // Needed for the interface; without one the world is built but no interface.
        const engine::TextMeasurer* text = nullptr;
    };

    explicit GameHost(Options options);
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;
    ~GameHost();

    // The controller's start-up: world, interface and the saved level.
    void start();

    // The interface sees the event first; what no control caught goes to the board.
    void pointer(const engine::PointerEvent& event);
    void key(const engine::KeyEvent& event);
    void text(const engine::TextEvent& event);
    void set_left_button_held(bool held) { platform_.input.left_button_held = held; }
    void resize(glm::vec2 view_size_px);
    // One frame of `seconds`: animations advance, then what was queued for removal is freed.
    void frame(double seconds);
    // Runs frames of 1/60 s for `seconds` of virtual time; the last frame takes what is left.
    void advance(double seconds);
    // What to draw for the current view: the 3D frame list and the interface over it.
    void build_frame(engine::Frame3D& out) const;
    void build_ui(engine::DrawList& out);

    Main& main() { return *main_; }
    const Main& main() const { return *main_; }
    Platform& platform() { return platform_; }
    engine::Scene* scene() { return scene_.get(); }
    engine::TweenManager& tweens() { return tweens_; }
    engine::UiRoot* ui() { return ui_.get(); }
    glm::vec2 view_size() const { return platform_.view_size_px; }

private:
    std::unique_ptr<engine::Scene> scene_;
    std::unique_ptr<engine::UiRoot> ui_;
    engine::TweenManager tweens_;
    Platform platform_;
    std::unique_ptr<Main> main_;
};

}  // namespace kelbix
