#pragma once

#include <cstdint>
#include <vector>

#include "engine/app/frame_loop.h"

namespace engine {

// Runs the frame loop on a virtual clock, with no window: tests and the QA driver get
// deterministic time. Inputs queued between frames are delivered at the start of the next one.
// Drawing is up to the caller: after a frame, scene() and ui() hold what the game built, ready
// for an SdlOffscreenView.
class HeadlessRunner {
public:
    static constexpr double STEP_SECONDS = 1.0 / 60.0;

    explicit HeadlessRunner(glm::ivec2 view_size = {1080, 1920}) : loop_(view_size) {}

    AppHooks& hooks() { return loop_.hooks(); }
    FrameLoop& loop() { return loop_; }
    const InputState& input_state() const { return loop_.input_state(); }
    glm::ivec2 view_size() const { return loop_.view_size(); }

    // Each alternative is built in place: moving a whole variant trips a false GCC 12 warning.
    void queue(const PointerEvent& event) { pending_.emplace_back(std::in_place_type<PointerEvent>, event); }
    void queue(const KeyEvent& event) { pending_.emplace_back(std::in_place_type<KeyEvent>, event); }
    void queue(const TextEvent& event) { pending_.emplace_back(std::in_place_type<TextEvent>, event); }
    // Queues a size change; the game hears of it at the start of the next frame.
    void resize(glm::ivec2 size) { pending_.emplace_back(std::in_place_type<ResizeEvent>, ResizeEvent{size}); }

    // Runs frames for `seconds` of virtual time: whole steps of exactly 1/60 s, then one shorter
    // step for what remains (none when the rest is below a nanosecond), so the clock always
    // lands on start + seconds. advance(1.0) is 60 frames; advance(0.42) is 25 frames of 1/60 s
    // and one of 1/300 s. Nothing runs for seconds <= 0. Returns the frames run.
    int advance(double seconds);
    // One frame of any length, 0 included (delivers queued inputs without moving the clock).
    void run_frame(double seconds);
    // Rebuilds scene() and ui() from the game's current state without running a frame.
    void build_frame() { loop_.build_frame(); }

    const Frame3D& scene() const { return loop_.scene(); }
    const DrawList& ui() const { return loop_.ui(); }
    double virtual_time() const { return time_; }
    std::int64_t frame_count() const { return loop_.frame_count(); }

private:
    FrameLoop loop_;
    std::vector<PlatformEvent> pending_;
    std::vector<PlatformEvent> delivering_;
    double time_ = 0.0;
};

}  // namespace engine
