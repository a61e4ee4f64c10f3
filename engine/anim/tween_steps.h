/*
 * Builds a timeline as a tree of uniquely owned steps: tracks and pauses are the leaves, and a
 * group holds the steps it runs. Steps are passed by value, so building a group moves them out of
 * the caller, and the pointer returned last owns the whole tree.
 */
#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/anim/ease.h"
#include "engine/anim/end_value.h"
#include "engine/anim/interval_step.h"
#include "engine/anim/property.h"
#include "engine/anim/property_track.h"
#include "engine/anim/step_group.h"
#include "engine/anim/tween_step.h"

// Building blocks of an animation's timeline, e.g.
//   parallel(track(node_scale(n), EndValue<glm::vec3>::times(glm::vec3(0.42f)), 0.42, Ease::QuadIn),
//            track(node_rotation(n), EndValue<glm::vec3>::by({0, 0, 520}), 0.42))
namespace engine {

// T is deduced from `property` alone: type_identity_t keeps `end` out of deduction, so an argument
// that only converts to EndValue<T> still fits.
template <typename T>
TweenStepPtr track(Property<T> property, std::type_identity_t<EndValue<T>> end, double seconds,
                   Ease ease = Ease::Linear) {
    return std::make_unique<PropertyTrack<T>>(std::move(property), std::move(end), seconds, ease);
}

inline TweenStepPtr interval(double seconds) { return std::make_unique<IntervalStep>(seconds); }

inline TweenStepPtr parallel(std::vector<TweenStepPtr> steps) {
    return std::make_unique<StepGroup>(StepGroup::Mode::Parallel, std::move(steps));
}

inline TweenStepPtr sequence(std::vector<TweenStepPtr> steps) {
    return std::make_unique<StepGroup>(StepGroup::Mode::Sequence, std::move(steps));
}

// The constraint turns a vector away, so the call at the end reaches the vector overload instead
// of this template again.
template <typename... Steps>
    requires(sizeof...(Steps) > 0 && (std::same_as<Steps, TweenStepPtr> && ...))
TweenStepPtr parallel(Steps... steps) {
    // Filled by moves because an initializer list would have to copy the unique_ptrs.
    std::vector<TweenStepPtr> list;
    list.reserve(sizeof...(Steps));
    (list.push_back(std::move(steps)), ...);
    return parallel(std::move(list));
}

template <typename... Steps>
    requires(sizeof...(Steps) > 0 && (std::same_as<Steps, TweenStepPtr> && ...))
TweenStepPtr sequence(Steps... steps) {
    std::vector<TweenStepPtr> list;
    list.reserve(sizeof...(Steps));
    (list.push_back(std::move(steps)), ...);
    return sequence(std::move(list));
}

}  // namespace engine
