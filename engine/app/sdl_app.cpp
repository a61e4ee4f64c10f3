/*
 * Drives the frame loop from SDL on the real clock. A step waits only when no frame is due, turns
 * the queued SDL events into platform events, runs one frame on the measured time and draws the
 * result unless it equals the picture already shown. `redraw_` forces a draw when the window may
 * have lost its pixels, and `drew_last_` feeds into the next wait: an animation runs on without a
 * timer while its frames are drawn and slows to a short wait while they are skipped.
 */
#include "engine/app/sdl_app.h"

#include <algorithm>
#include <cstring>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/render/png_file.h"

namespace engine {

std::unique_ptr<SdlApp> SdlApp::create(const AppConfig& config, std::string* error) {
    return create(config, error, {});
}

std::unique_ptr<SdlApp> SdlApp::create(const AppConfig& config, std::string* error,
                                       const std::function<void(const TextMeasurer&)>& meanwhile) {
    auto fonts = FontLibrary::create(config.font_family, error);
    if (!fonts) return nullptr;
    auto measurer = std::make_unique<FontTextMeasurer>(*fonts);
    // Joined on every way out: the work holds on to the fonts.
    std::thread worker;
    // The thread refers to the local `measurer` and to the caller's `meanwhile`, so it has to end
    // before either goes away.
    if (meanwhile) worker = std::thread([&meanwhile, &measurer] { meanwhile(*measurer); });
    // Declared after the fonts, the measurer and the thread, so on an early return it is destroyed
    // before them: it joins while the fonts still exist, and a std::thread destroyed unjoined
    // would end the program.
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } join{worker};
    GlWindowConfig window_config;
    window_config.title = config.title;
    window_config.size = config.window_size;
    window_config.offscreen = config.offscreen;
    window_config.flavor = config.flavor;
    auto window = SdlGlWindow::create(window_config, error);
    if (!window) return nullptr;
    auto renderer = Renderer::create(SDL_GL_GetProcAddress, window->is_es(), *fonts, error);
    if (!renderer) return nullptr;
    // Joined before the moves below, because the worker may still be reading `measurer` and the
    // fonts.
    if (worker.joinable()) worker.join();

    std::unique_ptr<SdlApp> app(new SdlApp(window->drawable_size()));
    app->config_ = config;
    app->fonts_ = std::move(fonts);
    app->measurer_ = std::move(measurer);
    app->window_ = std::move(window);
    app->renderer_ = std::move(renderer);
    app->translator_.set_metrics(app->window_->window_size(), app->window_->drawable_size());
    // An interval of -1 asks for adaptive vsync; where the driver refuses it, plain vsync is used.
    // With `vsync` off the interval is left as it was.
    if (config.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    // Text input stays off until a text field asks for it, or phones would show their keyboard.
    SDL_StopTextInput();
    // Drivers without a window system of their own (offscreen, dummy) cannot sleep until input.
    const char* driver = SDL_GetCurrentVideoDriver();
    app->native_wait_ = driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    app->last_counter_ = SDL_GetPerformanceCounter();
    return app;
}

SdlApp::~SdlApp() {
    // The renderer's GL objects go while the context still exists.
    renderer_.reset();
    window_.reset();
}

void SdlApp::set_text_input(bool on) {
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlApp::take(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        quit_ = true;
        return;
    }
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                const glm::ivec2 view = window_->drawable_size();
                // Updated at once, so pointer events taken later in the same poll are already
                // scaled to the new size.
                translator_.set_metrics(window_->window_size(), view);
                events_.emplace_back(std::in_place_type<ResizeEvent>, ResizeEvent{view});
                redraw_ = true;
                break;
            }
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                // The system may have dropped what the window showed.
                redraw_ = true;
                break;
            default:
                break;
        }
        return;
    }
    translator_.translate(event, events_);
}

// Returns false only when the time runs out or SDL's wait fails; `event` is then not to be used.
bool SdlApp::wait_for_event(SDL_Event& event, int timeout_ms) {
    if (native_wait_) return (timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms)) != 0;
    // SDL's own fallback looks every millisecond; a few looks per frame are enough.
    const Uint64 start = SDL_GetTicks64();
    for (;;) {
        if (SDL_PollEvent(&event) != 0) return true;
        const Uint64 waited = SDL_GetTicks64() - start;
        if (timeout_ms >= 0 && waited >= static_cast<Uint64>(timeout_ms)) return false;
        // Sleeps for at most REST_LOOK_MS, and less near the end. With a timeout of 25 ms and
        // exact sleeps it looks at 0, 8, 16, 24 and 25 ms, then gives up.
        const Uint64 left = timeout_ms < 0 ? REST_LOOK_MS : static_cast<Uint64>(timeout_ms) - waited;
        SDL_Delay(static_cast<Uint32>(std::min<Uint64>(left, REST_LOOK_MS)));
    }
}

void SdlApp::wait_and_poll() {
    events_.clear();
    SDL_Event event;
    const bool animating = loop_.animating();
    int wait_ms = 0;  // 0: a frame is due now
    // The wait stays 0 when the caller paces the frames, when the window needs its pixels again,
    // or when an animation's last frame was drawn.
    if (config_.wait_for_events && !redraw_ && !(animating && drew_last_)) {
        if (animating) {
            wait_ms = SKIPPED_FRAME_MS;
        } else if (loop_.work_pending()) {
            wait_ms = WORK_POLL_MS;
        } else {
            wait_ms = -1;  // resting: nothing happens until an event
            // `resting_` stays set while events wake the window but it goes straight back to rest,
            // so the heap is not trimmed again for each of them.
            if (!resting_) release_freed_memory();
            resting_ = true;
        }
    }
    if (wait_ms >= 0) resting_ = false;
    // The event that ended the wait is already off the queue and must be taken here; the loop
    // below then drains the rest, so they all reach the same frame.
    if (wait_ms != 0 && wait_for_event(event, wait_ms)) take(event);
    while (SDL_PollEvent(&event) != 0) take(event);
}

bool SdlApp::step() {
    // Read before waiting, since an event or finished work may start an animation in the coming
    // frame. After five seconds at rest, a click that starts one gets a step of 0.0, not a jump of
    // up to `max_frame_seconds`.
    const bool was_animating = loop_.animating();
    // Skipped after a quit request, because a resting window could otherwise block here and never
    // stop.
    if (!quit_) wait_and_poll();
    if (quit_) {
        // Reported once, even if the caller goes on calling step() after it returned false.
        if (!quit_reported_ && hooks().on_quit) hooks().on_quit();
        quit_reported_ = true;
        return false;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed = static_cast<double>(now - last_counter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    // Moved on even when the step counts as 0.0, so the next frame does not include the rest.
    last_counter_ = now;
    // Time spent resting moved nothing: what starts in this frame starts from its beginning.
    const double step_seconds = was_animating ? std::clamp(elapsed, 0.0, config_.max_frame_seconds) : 0.0;
    loop_.run_frame(events_, step_seconds);
    const bool wants_text = hooks().wants_text_input && hooks().wants_text_input();
    // SDL is told only when the wish changes, not on each frame.
    if (wants_text != text_input_on_) {
        set_text_input(wants_text);
        text_input_on_ = wants_text;
    }
    const glm::ivec2 view = loop_.view_size();
    drew_last_ = false;
    if (redraw_ || !drawn_.same(loop_.scene(), loop_.ui(), view)) {
        if (renderer_->render(loop_.scene(), loop_.ui(), view)) {
            renderer_->present(window_->drawable_size());
            window_->swap();
            // Remembered only after a successful render, since later frames are skipped on the
            // strength of this copy.
            drawn_.remember(loop_.scene(), loop_.ui(), view);
            ++frames_drawn_;
            drew_last_ = true;
            redraw_ = false;
        } else {
            // With no remembered frame, the next step tries to draw again even if its content is
            // unchanged.
            drawn_.forget();
        }
    }
    return true;
}

void SdlApp::release_freed_memory() {
#if defined(__GLIBC__)
    // Trimming exists only in glibc; elsewhere this function does nothing.
    malloc_trim(0);
#endif
}

void SdlApp::run() {
    while (step()) {
    }
}

bool SdlApp::save_screenshot(const std::string& path) {
    // An empty result from the renderer makes this return false without writing a file.
    const auto pixels = renderer_->read_pixels();
    return pixels && PngFile::write(*pixels, path);
}

}  // namespace engine
