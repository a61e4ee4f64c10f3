#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Calls put off to the deferred step of the current frame. A call queued while the queue runs
// waits for the next frame, so a call that queues itself cannot spin.
class DeferredCalls {
public:
    void call_deferred(std::function<void()> call) { queue_.push_back(std::move(call)); }

    void run() {
        std::vector<std::function<void()>> now;
        now.swap(queue_);
        for (auto& call : now) call();
    }

    bool empty() const { return queue_.empty(); }

private:
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
