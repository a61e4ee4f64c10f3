#pragma once

#include <utility>

#include "engine/anim/ease.h"
#include "engine/anim/end_value.h"
#include "engine/anim/property.h"
#include "engine/anim/tween_step.h"

namespace engine {

// Animates one property from the value it has when the track begins to the end value, over a
// duration, along a curve. T needs +, − and × by a float (float and the glm vectors).
template <typename T>
class PropertyTrack final : public TweenStep {
public:
    PropertyTrack(Property<T> property, EndValue<T> end, double seconds, Ease ease)
        : property_(std::move(property)), end_(std::move(end)), duration_(seconds), ease_(ease) {}

    void begin() override {
        elapsed_ = 0.0;
        done_ = false;
        if (!usable()) return;
        from_ = property_.get();
        to_ = end_.resolve(from_);
    }

    double advance(double seconds) override {
        if (done_) return seconds;
        elapsed_ += seconds;
        if (elapsed_ >= duration_) {
            done_ = true;
            if (usable()) property_.set(to_);
            return elapsed_ > duration_ ? elapsed_ - duration_ : 0.0;
        }
        if (usable()) {
            const float k = apply_ease(ease_, static_cast<float>(elapsed_ / duration_));
            property_.set(from_ + (to_ - from_) * k);
        }
        return -1.0;
    }

    bool targets_alive() const override { return token_alive(property_.alive); }

private:
    bool usable() const { return property_.get && property_.set && targets_alive(); }

    Property<T> property_;
    EndValue<T> end_;
    T from_{};
    T to_{};
    double duration_;
    double elapsed_ = 0.0;
    Ease ease_;
    bool done_ = false;
};

}  // namespace engine
