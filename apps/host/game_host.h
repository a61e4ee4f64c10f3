#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/anim/tween_manager.h"
#include "engine/app/app_hooks.h"
#include "engine/app/deferred_calls.h"
#include "engine/app/headless_runner.h"
#include "engine/io/file_system.h"
#include "engine/scene/scene.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_root.h"
#include "game/main.h"

namespace kelbix {

// Holds the game and the engine pieces it runs on, and plugs them into a frame loop: the window
// app's, or its own headless one on a virtual clock (the QA driver and the tests).
class GameHost {
public:
    struct Options {
        bool display = true;  // false: no world, no interface, the rules alone
        glm::vec2 view_size_px{1080.0f, 1920.0f};
        // Needed for the interface; without one the world is built but no interface.
        const engine::TextMeasurer* text = nullptr;
        std::string content_root = ".";
        std::string user_dir;  // empty: nothing is saved
        // The account service's origin; empty, or refused, keeps the game offline.
        std::string service_origin;
        // Left null, the game runs offline, decodes no pictures and opens no pages.
        engine::HttpClient* http = nullptr;
        engine::OsServices* os = nullptr;
        const engine::ImageDecoder* images = nullptr;
        // Left null, the game plays its sounds through none; it must outlive the host.
        engine::AudioDevice* audio = nullptr;
        // Runs after each write or removal of a player file (the browser build syncs its storage).
        std::function<void()> files_changed;
        // False on a platform without threads; see Platform::threads.
        bool threads = true;
    };

    explicit GameHost(Options options);
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;
    ~GameHost();

    // The controller's start-up: world, interface and the saved level.
    void start();
    // Fills a frame loop's hooks with the game's share of each frame.
    void attach(engine::AppHooks& hooks);

    // Headless: each input is delivered in a frame of no length, so it acts at once.
    void pointer(const engine::PointerEvent& event);
    void key(const engine::KeyEvent& event);
    void text(const engine::TextEvent& event);
    void resize(glm::vec2 view_size_px);
    // Runs frames of 1/60 s for `seconds` of virtual time; the last frame takes what is left.
    void advance(double seconds);
    // One frame of any length, 0 included: delivers what is waiting without moving the clock.
    void run_frame(double seconds) { runner_.run_frame(seconds); }
    // Builds the frame as it would be drawn now; frame_3d() and frame_ui() then hold it.
    void build_frame() { runner_.build_frame(); }
    const engine::Frame3D& frame_3d() const { return runner_.scene(); }
    const engine::DrawList& frame_ui() const { return runner_.ui(); }

    Main& main() { return *main_; }
    const Main& main() const { return *main_; }
    Platform& platform() { return platform_; }
    engine::Scene* scene() { return scene_.get(); }
    engine::TweenManager& tweens() { return tweens_; }
    engine::UiRoot* ui() { return ui_.get(); }
    glm::vec2 view_size() const { return platform_.view_size_px; }

    // Opens an audio output on a thread of its own and hands it to the game's sounds between
    // frames once it is open: probing a machine's outputs can take a tenth of a second, which
    // the first frame need not wait for. The game plays silently until then, and if none opens.
    void open_audio_beside(std::function<std::unique_ptr<engine::AudioDevice>()> open);

private:
    void adopt_opened_audio();

    // Declared before the game, so it outlives the sounds that play through it.
    std::unique_ptr<engine::AudioDevice> audio_;
    std::future<std::unique_ptr<engine::AudioDevice>> audio_opening_;
    std::unique_ptr<engine::Scene> scene_;
    std::unique_ptr<engine::UiRoot> ui_;
    engine::TweenManager tweens_;
    engine::FileSystem files_;
    engine::DeferredCalls deferred_;
    Platform platform_;
    std::unique_ptr<Main> main_;
    engine::HeadlessRunner runner_;
};

}  // namespace kelbix
