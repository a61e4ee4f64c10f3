#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/app/drawn_frame.h"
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
    // False where the caller paces the frames itself (the browser's animation frames): a step
    // then never blocks waiting for input, and the caller decides when a frame is due.
    bool wait_for_events = true;
};

// The game's platform on a desktop or phone: a window, its GL renderer, the fonts, and the frame
// loop on the real clock. Fill hooks(), then run().
class SdlApp {
public:
    static std::unique_ptr<SdlApp> create(const AppConfig& config, std::string* error);
    // As above, running `meanwhile` on a worker thread while the window and its GL renderer are
    // made (the larger part of a start), with the fonts already open for measuring. It has
    // finished when create returns, whether or not the window could be made; it must not touch
    // SDL's video or GL.
    static std::unique_ptr<SdlApp> create(const AppConfig& config, std::string* error,
                                          const std::function<void(const TextMeasurer&)>& meanwhile);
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
    // One frame: wait while there is nothing to do, poll, the hooks, then draw and swap unless the
    // frame is the one already on the screen. False once the app should stop.
    bool step();
    // Whether a frame would change anything without new input: something animates or work from
    // another thread is on its way. A caller that paces the frames itself rests while it is false.
    bool frame_due() const { return loop_.animating() || loop_.work_pending(); }
    // Hands memory the game has freed back to the system. The window does it each time it comes
    // to rest: pictures decoded and dropped leave large holes in the heap that would otherwise
    // stay resident.
    static void release_freed_memory();
    // Frames put on the screen so far; frames that changed nothing are not drawn.
    std::int64_t frames_drawn() const { return frames_drawn_; }
    // How long a resting window sleeps between looks at work finishing on other threads.
    static constexpr int WORK_POLL_MS = 25;
    // How long a frame waits when the last one was not drawn, so that a running animation
    // whose frames change nothing does not spin.
    static constexpr int SKIPPED_FRAME_MS = 16;
    void request_quit() { quit_ = true; }
    // Time in which no frame ran (a loop resting) is no game time: the next frame counts from now.
    void skip_idle_time() { last_counter_ = SDL_GetPerformanceCounter(); }
    // SDL text input (the on-screen keyboard on phones) on or off.
    void set_text_input(bool on);
    // The last drawn frame as PNG.
    bool save_screenshot(const std::string& path);

private:
    explicit SdlApp(glm::ivec2 view_size) : loop_(view_size) {}
    // Waits for input as long as the last frame says nothing else would happen, then polls.
    void wait_and_poll();
    void take(const SDL_Event& event);
    // One event within `timeout_ms` (-1: however long it takes).
    bool wait_for_event(SDL_Event& event, int timeout_ms);
    // How often a window that cannot sleep until input looks for it.
    static constexpr Uint64 REST_LOOK_MS = 8;

    AppConfig config_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<FontTextMeasurer> measurer_;
    std::unique_ptr<SdlGlWindow> window_;
    std::unique_ptr<Renderer> renderer_;
    FrameLoop loop_;
    SdlEventTranslator translator_;
    std::vector<PlatformEvent> events_;
    DrawnFrame drawn_;
    std::int64_t frames_drawn_ = 0;
    bool drew_last_ = true;
    bool native_wait_ = true;
    bool resting_ = false;  // set once a rest begins, so that it starts only once per rest
    bool redraw_ = true;  // the window needs its pixels again whatever the frame holds
    Uint64 last_counter_ = 0;
    bool quit_ = false;
    bool text_input_on_ = false;
    bool quit_reported_ = false;
};

}  // namespace engine
