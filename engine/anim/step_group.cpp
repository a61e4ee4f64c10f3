/*
 * Runs several steps as if they were one, so groups can nest. A negative result from advance()
 * means still running; any other is the unused time, which a sequence passes on to its next step.
 */
#include "engine/anim/step_group.h"

#include <algorithm>
#include <utility>

namespace engine {

StepGroup::StepGroup(Mode mode, std::vector<TweenStepPtr> steps) : mode_(mode), steps_(std::move(steps)) {
    // Null steps go here because the later loops call through each pointer unchecked.
    std::erase_if(steps_, [](const TweenStepPtr& s) { return !s; });
}

void StepGroup::begin() {
    done_ = false;
    current_ = 0;
    if (mode_ == Mode::Parallel) {
        for (auto& s : steps_) s->begin();
    } else if (!steps_.empty()) {
        steps_.front()->begin();
    }
}

double StepGroup::advance(double seconds) {
    if (done_) return seconds;
    if (mode_ == Mode::Parallel) {
        double left = seconds;
        bool all_done = true;
        for (auto& s : steps_) {
            const double l = s->advance(seconds);
            if (l < 0.0) {
                all_done = false;
            } else {
                // The step that ends last leaves the least: leftovers of 0.3 and 0.1 give 0.1.
                left = std::min(left, l);
            }
        }
        if (!all_done) return -1.0;
        done_ = true;
        return left;
    }
    double left = seconds;
    while (current_ < steps_.size()) {
        left = steps_[current_]->advance(left);
        if (left < 0.0) return -1.0;
        ++current_;
        // Begun only now, so a track reads its start value after the earlier step has written its
        // end.
        if (current_ < steps_.size()) steps_[current_]->begin();
    }
    done_ = true;
    return left;
}

bool StepGroup::targets_alive() const {
    return std::all_of(steps_.begin(), steps_.end(), [](const TweenStepPtr& s) { return s->targets_alive(); });
}

}  // namespace engine
