/*
 * Adds up elapsed time until the duration is reached.
 */
#include "engine/anim/interval_step.h"

namespace engine {

void IntervalStep::begin() {
    elapsed_ = 0.0;
    done_ = false;
}

double IntervalStep::advance(double seconds) {
    if (done_) return seconds;
    elapsed_ += seconds;
    // With a duration of 2, advances of 1.5 and 1.0 return -1 and then 0.5.
    if (elapsed_ < duration_) return -1.0;
    done_ = true;
    return elapsed_ > duration_ ? elapsed_ - duration_ : 0.0;
}

}  // namespace engine
