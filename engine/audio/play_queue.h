#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace engine {

struct PlayRequest {
    int clip = -1;
    float gain = 1.0f;
};

// Hands play requests from one producer thread (the game's) to one consumer thread (the audio
// callback) without a lock or an allocation: a ring of fixed size. A request that finds the ring
// full is dropped, so the game never waits for the audio thread.
class PlayQueue {
public:
    static constexpr std::size_t CAPACITY = 64;

    // Producer only; false when the ring was full and the request was dropped.
    bool push(const PlayRequest& request);
    // Consumer only; false when nothing is waiting.
    bool pop(PlayRequest& out);

private:
    std::array<PlayRequest, CAPACITY> ring_{};
    // Counters that only grow; a slot is counter % CAPACITY.
    std::atomic<std::size_t> read_{0};
    std::atomic<std::size_t> write_{0};
};

}  // namespace engine
