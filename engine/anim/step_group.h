#pragma once

#include <cstddef>
#include <vector>

#include "engine/anim/tween_step.h"

namespace engine {

// Steps run side by side (done when the longest is) or one after another, each starting the
// moment the one before ends, with the time left over from it.
class StepGroup final : public TweenStep {
public:
    enum class Mode { Parallel, Sequence };

    StepGroup(Mode mode, std::vector<TweenStepPtr> steps);

    void begin() override;
    double advance(double seconds) override;
    bool targets_alive() const override;

private:
    Mode mode_;
    std::vector<TweenStepPtr> steps_;
    std::size_t current_ = 0;  // sequence: the running step
    bool done_ = false;
};

}  // namespace engine
