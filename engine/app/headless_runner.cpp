#include "engine/app/headless_runner.h"

#include <cmath>

namespace engine {

namespace {
constexpr double CLOCK_EPSILON = 1e-9;
}

int HeadlessRunner::advance(double seconds) {
    if (!(seconds > 0.0)) return 0;
    // The epsilon keeps 1.0 s from coming out as 59 steps plus a sliver after rounding.
    const auto whole = static_cast<std::int64_t>(std::floor(seconds / STEP_SECONDS + CLOCK_EPSILON));
    const double rest = seconds - static_cast<double>(whole) * STEP_SECONDS;
    int frames = 0;
    for (std::int64_t i = 0; i < whole; ++i, ++frames) run_frame(STEP_SECONDS);
    if (rest > CLOCK_EPSILON) {
        run_frame(rest);
        ++frames;
    }
    return frames;
}

void HeadlessRunner::run_frame(double seconds) {
    // Inputs a hook queues while this frame runs wait for the next one, as on a device.
    delivering_.swap(pending_);
    pending_.clear();
    loop_.run_frame(delivering_, seconds);
    delivering_.clear();
    time_ += seconds;
}

}  // namespace engine
