#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/play_queue.h"

namespace engine {
namespace {

TEST(PlayQueue, KeepsOrderAndDropsWhatAFullRingCannotHold) {
    PlayQueue queue;
    for (std::size_t i = 0; i < PlayQueue::CAPACITY; ++i) ASSERT_TRUE(queue.push({static_cast<int>(i), 0.5f})) << i;
    EXPECT_FALSE(queue.push({999, 1.0f}));
    PlayRequest r;
    ASSERT_TRUE(queue.pop(r));
    EXPECT_EQ(r.clip, 0);
    EXPECT_EQ(r.gain, 0.5f);
    // One slot is free again; the wrapped write lands behind the others.
    EXPECT_TRUE(queue.push({1000, 1.0f}));
    for (std::size_t i = 1; i < PlayQueue::CAPACITY; ++i) {
        ASSERT_TRUE(queue.pop(r));
        EXPECT_EQ(r.clip, static_cast<int>(i));
    }
    ASSERT_TRUE(queue.pop(r));
    EXPECT_EQ(r.clip, 1000);
    EXPECT_FALSE(queue.pop(r));
}

TEST(PlayQueue, HandsEveryRequestAcrossThreadsInOrder) {
    // The producer retries a full ring, as a test; the game drops instead. Bounded in count and time.
    constexpr int COUNT = 20000;
    PlayQueue queue;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::thread producer([&] {
        for (int i = 0; i < COUNT; ++i)
            while (!queue.push({i, 1.0f}) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    });
    int expected = 0;
    PlayRequest r;
    while (expected < COUNT && std::chrono::steady_clock::now() < deadline) {
        if (!queue.pop(r)) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(r.clip, expected) << "lost or reordered";
        ++expected;
    }
    producer.join();
    EXPECT_EQ(expected, COUNT);
    EXPECT_FALSE(queue.pop(r));
}

}  // namespace
}  // namespace engine
