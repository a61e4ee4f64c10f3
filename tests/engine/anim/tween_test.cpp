#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/anim/tween_manager.h"
#include "engine/anim/tween_steps.h"

namespace engine {
namespace {

// A few plain values with an owner whose lifetime the animations watch.
class Tweens : public testing::Test {
protected:
    template <typename T>
    Property<T> prop(T& value) {
        T* v = &value;
        return {owner, [v] { return *v; }, [v](const T& x) { *v = x; }};
    }

    std::shared_ptr<int> owner = std::make_shared<int>(0);
    TweenManager tweens;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    int ends = 0;
};

TEST_F(Tweens, ParallelTracksFollowTheirCurvesAndEndOnce) {
    tweens.start(parallel(track(prop(a), 10.0f, 1.0), track(prop(b), 10.0f, 1.0, Ease::QuadIn),
                          track(prop(c), 10.0f, 2.0, Ease::BackOut)),
                 [this] { ++ends; });
    tweens.advance(0.5);
    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_FLOAT_EQ(b, 2.5f);
    EXPECT_NEAR(c, 10.0f * apply_ease(Ease::BackOut, 0.25f), 1e-5f);
    tweens.advance(0.5);
    EXPECT_FLOAT_EQ(a, 10.0f);
    EXPECT_FLOAT_EQ(b, 10.0f);
    EXPECT_GT(c, 10.0f);  // overshooting on its way
    EXPECT_EQ(ends, 0);   // the longest track still runs
    EXPECT_EQ(tweens.running_count(), 1u);
    tweens.advance(1.0);
    EXPECT_FLOAT_EQ(c, 10.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(tweens.running_count(), 0u);
    tweens.advance(1.0);
    EXPECT_EQ(ends, 1);
}

TEST_F(Tweens, EachTrackStartsFromTheValueFoundWhenItStarts) {
    tweens.start(sequence(track(prop(a), 10.0f, 1.0), interval(1.0), track(prop(a), 0.0f, 1.0)));
    tweens.advance(1.5);
    EXPECT_FLOAT_EQ(a, 10.0f);
    a = 50.0f;  // moved by someone else before the last step starts
    tweens.advance(1.0);
    EXPECT_FLOAT_EQ(a, 25.0f);  // halfway from 50, not from 0 or 10
}

TEST_F(Tweens, ASecondAnimationStartsFromTheValueAtItsStart) {
    tweens.start(track(prop(a), 10.0f, 1.0));
    tweens.advance(0.5);
    // Reads a, writes b: starts from a's 5, not a's value when the first one began.
    tweens.start(track(Property<float>{owner, [this] { return a; }, [this](const float& x) { b = x; }},
                       EndValue<float>::by(2.0f), 1.0));
    tweens.advance(0.5);
    EXPECT_FLOAT_EQ(a, 10.0f);
    EXPECT_FLOAT_EQ(b, 6.0f);
}

TEST_F(Tweens, RelativeAndMultiplicativeEndsAreWorkedOutAtTheTrackStart) {
    glm::vec3 pos{1.0f, 1.0f, 1.0f};
    glm::vec3 scale{2.0f, 2.0f, 2.0f};
    glm::vec2 offset{0.0f, 0.0f};
    glm::vec4 colour{1.0f, 1.0f, 1.0f, 0.0f};
    tweens.start(sequence(interval(0.5),
                          parallel(track(prop(pos), EndValue<glm::vec3>::by({0.18f, -0.42f, -0.35f}), 0.32),
                                   track(prop(scale), EndValue<glm::vec3>::times(glm::vec3(0.42f)), 0.42),
                                   track(prop(offset), glm::vec2(3.0f, -4.0f), 0.1),
                                   track(prop(colour), EndValue<glm::vec4>::by({0, 0, 0, 1}), 0.2))));
    pos = {0.0f, 0.0f, 0.0f};
    scale = {1.0f, 2.0f, 4.0f};
    tweens.advance(10.0);
    EXPECT_EQ(pos, glm::vec3(0.18f, -0.42f, -0.35f));
    EXPECT_EQ(scale, glm::vec3(0.42f, 0.84f, 1.68f));
    EXPECT_EQ(offset, glm::vec2(3.0f, -4.0f));
    EXPECT_EQ(colour, glm::vec4(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST_F(Tweens, LeftoverTimeCarriesIntoTheNextStep) {
    tweens.start(sequence(parallel(track(prop(a), 1.0f, 0.2), track(prop(b), 1.0f, 0.5)), track(prop(c), 3.0f, 0.3)),
                 [this] { ++ends; });
    tweens.advance(0.6);  // the group ends at 0.5: c has run for 0.1 of its 0.3
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_NEAR(c, 1.0f, 1e-5f);
    EXPECT_EQ(ends, 0);

    // Frame by frame: 0.14 s of steps end in the ninth frame (8.4 frames), not the tenth as
    // they would if each step started afresh on a frame boundary.
    tweens.advance(1.0);
    ASSERT_EQ(ends, 1);
    ends = 0;
    tweens.start(sequence(track(prop(a), 1.0f, 0.07), track(prop(a), 0.0f, 0.07)), [this] { ++ends; });
    int frames = 0;
    while (ends == 0 && frames < 100) {
        tweens.advance(1.0 / 60.0);
        ++frames;
    }
    EXPECT_EQ(frames, 9);
    EXPECT_FLOAT_EQ(a, 0.0f);
}

TEST_F(Tweens, OneLongStepFinishesAWholeSequence) {
    tweens.start(sequence(track(prop(a), 1.22f, 0.08), track(prop(a), 1.0f, 0.1), interval(3.0),
                          parallel(track(prop(b), -1.0f, 0.4), sequence(interval(0.2), track(prop(c), 7.0f, 0.3)))),
                 [this] { ++ends; });
    tweens.advance(10.0);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, -1.0f);
    EXPECT_FLOAT_EQ(c, 7.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(tweens.running_count(), 0u);
}

TEST_F(Tweens, ADeadTargetIsLeftAloneAndItsCallbackDropped) {
    auto doomed = std::make_shared<int>(0);
    Property<float> p{doomed, [this] { return a; }, [this](const float& x) { a = x; }};
    tweens.start(parallel(track(p, 10.0f, 1.0), track(prop(b), 10.0f, 1.0)), [this] { ++ends; });
    tweens.advance(0.5);
    EXPECT_FLOAT_EQ(a, 5.0f);
    doomed.reset();
    tweens.advance(1.0);
    EXPECT_FLOAT_EQ(a, 5.0f);   // not written any more
    EXPECT_FLOAT_EQ(b, 10.0f);  // the live track still ran
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(tweens.running_count(), 0u);

    // A watched token drops a callback whose animation touches no property of it.
    auto panel = std::make_shared<int>(0);
    Tween later(interval(0.2), [this] { ++ends; });
    later.watch(panel);
    tweens.start(std::move(later));
    panel.reset();
    tweens.advance(1.0);
    EXPECT_EQ(ends, 0);

    // A token never tied to an owner watches nothing.
    tweens.start(track(Property<float>{{}, [this] { return c; }, [this](const float& x) { c = x; }}, 4.0f, 0.1),
                 [this] { ++ends; });
    tweens.advance(1.0);
    EXPECT_FLOAT_EQ(c, 4.0f);
    EXPECT_EQ(ends, 1);
}

// Callbacks that start animations and destroy the targets of others ending in the same frame.
TEST_F(Tweens, EndCallbacksMayStartAnimationsAndDestroyTargets) {
    auto second_target = std::make_shared<int>(0);
    std::vector<int> order;
    tweens.start(track(prop(a), 1.0f, 0.1), [&] {
        order.push_back(1);
        second_target.reset();
        for (int i = 0; i < 50; ++i) tweens.start(track(prop(c), EndValue<float>::by(1.0f), 1.0), [&] { order.push_back(3); });
    });
    tweens.start(track(Property<float>{second_target, [this] { return b; }, [this](const float& x) { b = x; }}, 1.0f,
                       0.1),
                 [&] { order.push_back(2); });
    tweens.advance(0.2);
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(tweens.running_count(), 50u);
    EXPECT_FLOAT_EQ(c, 0.0f);  // started inside the frame, they move from the next one
    tweens.advance(2.0);
    EXPECT_EQ(order.size(), 51u);
    EXPECT_EQ(tweens.running_count(), 0u);
}

}  // namespace
}  // namespace engine
