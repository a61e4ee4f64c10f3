/*
 * Runs one frame: the inputs in order, then the per-frame hooks, then the rebuild of the scene and
 * interface that the caller draws. An unset hook is skipped. View size and pointer state are
 * updated while the inputs are dispatched, so later inputs and the build in the same frame see the
 * new values.
 */
#include "engine/app/frame_loop.h"

#include <utility>

namespace engine {

void FrameLoop::run_frame(const std::vector<PlatformEvent>& events, double seconds) {
    for (const PlatformEvent& event : events) dispatch(event);
    if (hooks_.advance_tweens) hooks_.advance_tweens(seconds);
    if (hooks_.run_deferred) hooks_.run_deferred();
    if (hooks_.free_removed) hooks_.free_removed();
    if (hooks_.deliver_http) hooks_.deliver_http();
    build_frame();
    ++frames_;
}

void FrameLoop::build_frame() {
    // Reuse the item and command storage: the board rebuilds ~1,800 items every frame.
    std::vector<DrawItem> items = std::move(scene_.items);
    // clear() keeps the capacity, which is what makes moving the vector out and back worthwhile.
    items.clear();
    // Back to defaults, so that a camera or light the hook does not set this time is not carried
    // over from the last frame.
    scene_ = Frame3D{};
    scene_.items = std::move(items);
    ui_.clear();
    if (hooks_.build_frame) hooks_.build_frame(scene_, ui_, view_size_);
}

void FrameLoop::dispatch(const PlatformEvent& event) {
    if (const auto* pointer = std::get_if<PointerEvent>(&event)) {
        dispatch_pointer(*pointer);
    } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
        if (hooks_.on_key) hooks_.on_key(*key);
    } else if (const auto* text = std::get_if<TextEvent>(&event)) {
        if (hooks_.on_text) hooks_.on_text(*text);
    } else if (const auto* resize = std::get_if<ResizeEvent>(&event)) {
        // Stored before the hook runs, so a handler that asks for view_size() gets the new size.
        view_size_ = resize->size;
        if (hooks_.on_resize) hooks_.on_resize(resize->size);
    }
}

void FrameLoop::dispatch_pointer(const PointerEvent& event) {
    // The state a handler sees already includes the event it is handling.
    switch (event.kind) {
        case PointerKind::MouseButtonPress:
        case PointerKind::MouseButtonRelease:
            if (event.button == MouseButton::Left) input_.left_button_held = event.is_press();
            input_.mouse_position = event.position;
            break;
        case PointerKind::MouseMotion:
            input_.mouse_position = event.position;
            break;
        // Wheel and touch events leave the held button and the mouse position as they were.
        default:
            break;
    }
    // The pointer state above has changed even if the interface catches the event. Without a
    // `ui_pointer` hook nothing is caught.
    const bool caught = hooks_.ui_pointer ? hooks_.ui_pointer(event) : false;
    if (!caught && hooks_.on_pointer) hooks_.on_pointer(event, input_);
}

}  // namespace engine
