#pragma once

#include <memory>

namespace engine {

// A piece of an animation's timeline: a property track, a pause, or a group of steps run in
// parallel or in sequence.
class TweenStep {
public:
    virtual ~TweenStep() = default;

    // Called once, when the step's turn comes; a track reads its start value here.
    virtual void begin() = 0;
    // Moves the step on by `seconds`. Returns the time left over once the step is done (zero
    // or more), or a negative value while it runs. A step already done returns all of `seconds`.
    virtual double advance(double seconds) = 0;
    // False once a target the step animates has been destroyed.
    virtual bool targets_alive() const = 0;
};

using TweenStepPtr = std::unique_ptr<TweenStep>;

}  // namespace engine
