#include "engine/app/web_main_loop.h"

#include <SDL.h>
#include <emscripten.h>

#include "engine/app/sdl_app.h"

namespace engine {

void WebMainLoop::start(std::function<void()> after_frame) {
    after_frame_ = std::move(after_frame);
    // 0 frames per second: the browser's animation frames, paused while the page is hidden.
    // Not simulating an endless loop, so the caller's frame returns and keeps its objects.
    emscripten_set_main_loop_arg(&WebMainLoop::on_animation_frame, this, 0, false);
}

void WebMainLoop::on_animation_frame(void* self) { static_cast<WebMainLoop*>(self)->animation_frame(); }

void WebMainLoop::animation_frame() {
    // Input reaches SDL's queue from the page's event handlers, so peeking needs no pump.
    const bool input_waiting = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
    if (!wake_ && !input_waiting && needs_frame_ && !needs_frame_()) {
        ++frames_rested_;
        app_.skip_idle_time();
        return;
    }
    wake_ = false;
    ++frames_run_;
    if (!app_.step()) {
        emscripten_cancel_main_loop();
        return;
    }
    if (after_frame_) after_frame_();
}

}  // namespace engine
