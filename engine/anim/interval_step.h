/*
 * A timeline step that only lets time pass.
 */
#pragma once

#include "engine/anim/tween_step.h"

namespace engine {

// A pause in a sequence.
class IntervalStep final : public TweenStep {
public:
    explicit IntervalStep(double seconds) : duration_(seconds) {}

    void begin() override;
    double advance(double seconds) override;
    // A pause has no target to lose, so it never makes its group report a dead one.
    bool targets_alive() const override { return true; }

private:
    double duration_;
    double elapsed_ = 0.0;
    bool done_ = false;
};

}  // namespace engine
