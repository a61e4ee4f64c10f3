#pragma once

#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/app/frame_loop.h"
#include "engine/app/sdl_event_translator.h"
#include "engine/app/sdl_gl_window.h"
#include "engine/render/font_library.h"
#include "engine/render/font_text_measurer.h"
#include "engine/render/renderer.h"

namespace engine {

struct AppConfig {
    std::string title = "Kelbix 3D";
    glm::ivec2 window_size{540, 960};  // points; the view is the drawable size in pixels
    bool offscreen = false;            // SDL's offscreen driver, for runs without a display
    GlFlavor flavor = GlFlavor::Auto;
    std::string font_family = "DejaVu Sans";
    double max_frame_seconds = 0.1;  // longer gaps (a breakpoint, a suspended laptop) count as this
    bool vsync = true;
};

// The game's platform on a desktop or phone: a window, its GL renderer, the fonts, and the frame
// loop on the real clock. Fill hooks(), then run().
class SdlApp {
public:
    static std::unique_ptr<SdlApp> create(const AppConfig& config, std::string* error);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    AppHooks& hooks() { return loop_.hooks(); }
    const InputState& input_state() const { return loop_.input_state(); }
    glm::ivec2 view_size() const { return loop_.view_size(); }
    const TextMeasurer& text_measurer() const { return *measurer_; }
    FontLibrary& fonts() { return *fonts_; }
    Renderer& renderer() { return *renderer_; }

    // Frames until the window is closed or request_quit() is called.
    void run();
    // One frame: poll, the hooks, draw, swap. False once the app should stop.
    bool step();
    void request_quit() { quit_ = true; }
    // Time in which no frame ran (a loop resting) is no game time: the next frame counts from now.
    void skip_idle_time() { last_counter_ = SDL_GetPerformanceCounter(); }
    // SDL text input (the on-screen keyboard on phones) on or off.
    void set_text_input(bool on);
    // The last drawn frame as PNG.
    bool save_screenshot(const std::string& path);

private:
    explicit SdlApp(glm::ivec2 view_size) : loop_(view_size) {}
    void poll();

    AppConfig config_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<FontTextMeasurer> measurer_;
    std::unique_ptr<SdlGlWindow> window_;
    std::unique_ptr<Renderer> renderer_;
    FrameLoop loop_;
    SdlEventTranslator translator_;
    std::vector<PlatformEvent> events_;
    Uint64 last_counter_ = 0;
    bool quit_ = false;
    bool text_input_on_ = false;
    bool quit_reported_ = false;
};

}  // namespace engine
