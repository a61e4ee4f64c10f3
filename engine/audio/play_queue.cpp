#include "engine/audio/play_queue.h"

namespace engine {

bool PlayQueue::push(const PlayRequest& request) {
    const std::size_t w = write_.load(std::memory_order_relaxed);
    if (w - read_.load(std::memory_order_acquire) >= CAPACITY) return false;
    ring_[w % CAPACITY] = request;
    // Publishes the slot's contents together with the new count.
    write_.store(w + 1, std::memory_order_release);
    return true;
}

bool PlayQueue::pop(PlayRequest& out) {
    const std::size_t r = read_.load(std::memory_order_relaxed);
    if (r == write_.load(std::memory_order_acquire)) return false;
    out = ring_[r % CAPACITY];
    // Only now may the producer reuse the slot.
    read_.store(r + 1, std::memory_order_release);
    return true;
}

}  // namespace engine
