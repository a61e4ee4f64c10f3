#include "engine/anim/tween_manager.h"

#include <utility>

namespace engine {

void TweenManager::start(Tween tween) {
    auto owned = std::make_unique<Tween>(std::move(tween));
    owned->begin();
    running_.push_back(std::move(owned));
}

void TweenManager::start(TweenStepPtr root, std::function<void()> on_end) {
    start(Tween(std::move(root), std::move(on_end)));
}

void TweenManager::advance(double seconds) {
    if (advancing_) return;
    advancing_ = true;
    if (!(seconds > 0.0)) seconds = 0.0;

    // Animations started by callbacks land behind `count` and wait for the next frame.
    std::vector<std::unique_ptr<Tween>> finished;
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (running_[i]->advance(seconds)) finished.push_back(std::move(running_[i]));
    }
    if (!finished.empty()) {
        std::erase_if(running_, [](const std::unique_ptr<Tween>& t) { return !t; });
        // Each callback checks its targets right before it runs: an earlier one may have
        // destroyed them.
        for (auto& tween : finished) tween->finish();
    }
    advancing_ = false;
}

}  // namespace engine
