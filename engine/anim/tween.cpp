/*
 * Drives a root step and keeps the end callback until finish(), which TweenManager calls once
 * advance() has returned true.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <utility>

#include "engine/anim/property.h"

namespace engine {

Tween::Tween(TweenStepPtr root, std::function<void()> on_end) : root_(std::move(root)), on_end_(std::move(on_end)) {}

void Tween::watch(std::weak_ptr<const void> token) { watched_.push_back(std::move(token)); }

void Tween::begin() {
    done_ = false;
    if (root_) root_->begin();
}

bool Tween::advance(double seconds) {
    // Without a root the tween is done at its first advance.
    if (!done_) done_ = !root_ || root_->advance(seconds) >= 0.0;
    return done_;
}

bool Tween::targets_alive() const {
    if (root_ && !root_->targets_alive()) return false;
    return std::all_of(watched_.begin(), watched_.end(), [](const auto& t) { return token_alive(t); });
}

void Tween::finish() {
    // Taken out before the call, so a repeated finish() finds nothing to run, even if a dead
    // target dropped the callback.
    std::function<void()> callback = std::move(on_end_);
    on_end_ = nullptr;
    if (callback && targets_alive()) callback();
}

}  // namespace engine
