#include "engine/app/web_main_loop.h"

#include <algorithm>

#include <SDL.h>
#include <emscripten.h>

#include "engine/app/sdl_app.h"

namespace engine {

void WebMainLoop::start(std::function<void()> after_frame) {
    after_frame_ = std::move(after_frame);
    // 0 frames per second: the browser's animation frames, paused while the page is hidden.
    // No simulated endless loop: start() returns, so what the frames use must not live on the
    // caller's stack.
    emscripten_set_main_loop_arg(&WebMainLoop::on_animation_frame, this, 0, false);
}

void WebMainLoop::on_animation_frame(void* self) { static_cast<WebMainLoop*>(self)->animation_frame(); }

void WebMainLoop::animation_frame() {
    // Input reaches SDL's queue from the page's event handlers, so peeking needs no pump.
    const bool input_waiting = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
    if (!wake_ && !input_waiting && !app_.frame_due()) {
        ++stats_.frames_rested;
        app_.skip_idle_time();
        return;
    }
    wake_ = false;
    const double began = emscripten_get_now();
    const bool go_on = app_.step();
    const double took = emscripten_get_now() - began;
    ++stats_.frames_run;
    stats_.busy_ms_total += took;
    stats_.busy_ms_max = std::max(stats_.busy_ms_max, took);
    if (!go_on) {
        emscripten_cancel_main_loop();
        return;
    }
    text_field_.show(SDL_IsTextInputActive() == SDL_TRUE);
    if (after_frame_) after_frame_();
}

WebMainLoop::Stats WebMainLoop::take_stats() {
    const Stats taken = stats_;
    stats_ = Stats{};
    return taken;
}

}  // namespace engine
