#pragma once

#include <cstdint>
#include <vector>

#include "engine/app/app_hooks.h"
#include "engine/app/platform_event.h"

namespace engine {

// The platform-independent part of a frame: routes the inputs, runs the per-frame work in its
// fixed order and builds the frame to draw. The SDL loop and the headless runner both drive it.
class FrameLoop {
public:
    explicit FrameLoop(glm::ivec2 view_size) : view_size_(view_size) {}

    AppHooks& hooks() { return hooks_; }
    const InputState& input_state() const { return input_; }
    glm::ivec2 view_size() const { return view_size_; }

    // Steps 1 to 6 of AppHooks for one frame of `seconds`.
    void run_frame(const std::vector<PlatformEvent>& events, double seconds);
    // Step 6 alone: rebuilds the frame from the game's current state.
    void build_frame();

    // Whether the next frame changes without new input (AppHooks::animating; a game that leaves
    // it unset is taken to change every frame), and whether other threads will hand over work
    // soon (AppHooks::work_pending; unset: no).
    bool animating() const { return !hooks_.animating || hooks_.animating(); }
    bool work_pending() const { return hooks_.work_pending && hooks_.work_pending(); }

    const Frame3D& scene() const { return scene_; }
    const DrawList& ui() const { return ui_; }
    std::int64_t frame_count() const { return frames_; }

private:
    void dispatch(const PlatformEvent& event);
    void dispatch_pointer(const PointerEvent& event);

    AppHooks hooks_;
    InputState input_;
    glm::ivec2 view_size_;
    Frame3D scene_;
    DrawList ui_;
    std::int64_t frames_ = 0;
};

}  // namespace engine
