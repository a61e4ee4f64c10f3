#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/anim/tween_step.h"

namespace engine {

// Runs animations on elapsed time. End callbacks run after the frame's steps, in start order;
// they may start animations (those begin now and first move on the next advance) and destroy
// objects.
class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void start(Tween tween);
    void start(TweenStepPtr root, std::function<void()> on_end = {});

    // Once per frame with the seconds elapsed since the last call. A long step finishes whole
    // sequences, each step handing its leftover time to the next. Calls from inside an end
    // callback are ignored.
    void advance(double seconds);

    std::size_t running_count() const { return running_.size(); }

private:
    std::vector<std::unique_ptr<Tween>> running_;
    bool advancing_ = false;
};

}  // namespace engine
