#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "engine/input/events.h"
#include "engine/render/frame.h"
#include "engine/ui/draw_list.h"

namespace engine {

// What the game plugs into the frame loop. Every hook may be left empty. Per frame, in this order:
//   1. each input in arrival order: a pointer event goes to `ui_pointer` first and, unless it
//      returns true (caught), on to `on_pointer`; keys to `on_key`, text to `on_text`, a size
//      change to `on_resize`;
//   2. advance_tweens(elapsed seconds);
//   3. run_deferred();
//   4. free_removed();
//   5. deliver_http();
//   6. build_frame(scene, interface, view size), which the renderer then draws (3D, then 2D).
struct AppHooks {
    std::function<bool(const PointerEvent&)> ui_pointer;
    std::function<void(const PointerEvent&, const InputState&)> on_pointer;
    std::function<void(const KeyEvent&)> on_key;
    std::function<void(const TextEvent&)> on_text;
    std::function<void(glm::ivec2 view_size)> on_resize;
    std::function<void(double seconds)> advance_tweens;
    std::function<void()> run_deferred;
    std::function<void()> free_removed;
    std::function<void()> deliver_http;
    std::function<void(Frame3D& scene, DrawList& ui, glm::ivec2 view_size)> build_frame;
    // Whether a text field has the focus; the window turns the system's text input (and a
    // phone's keyboard) on and off to match after each frame.
    std::function<bool()> wants_text_input;
    // Whether the next frame changes on its own, without input: animations running or deferred
    // calls waiting. While neither this nor `work_pending` holds, the window rests until an event.
    std::function<bool()> animating;
    // Whether work on other threads will hand something over soon (requests in flight, background
    // jobs). The window then wakes every few milliseconds to deliver it, instead of resting.
    std::function<bool()> work_pending;
    // The window was closed; the loop stops after this.
    std::function<void()> on_quit;
};

}  // namespace engine
