#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/tween_step.h"

namespace engine {

// One running animation: a timeline of steps and an end callback, reported once after every
// step is done, and dropped when any animated target (or a watched token) has gone.
class Tween {
public:
    explicit Tween(TweenStepPtr root, std::function<void()> on_end = {});

    // Also drop the end callback once this token expires; for timelines that touch no property
    // of the object their callback acts on.
    void watch(std::weak_ptr<const void> token);

    // Starts the first steps, which read their start values now.
    void begin();
    // True once every step is done.
    bool advance(double seconds);
    bool targets_alive() const;
    // Calls the end callback if every target is still alive, at most once.
    void finish();

private:
    TweenStepPtr root_;
    std::function<void()> on_end_;
    std::vector<std::weak_ptr<const void>> watched_;
    bool done_ = false;
};

}  // namespace engine
