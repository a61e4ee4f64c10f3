#pragma once

#include <functional>
#include <memory>

namespace engine {

// One animatable value of some target: how to read it, how to write it, and the target's
// liveness token. While the token is expired the value is neither read nor written. An empty
// token (never tied to an owner) means there is no lifetime to watch.
template <typename T>
struct Property {
    std::weak_ptr<const void> alive;
    std::function<T()> get;
    std::function<void(const T&)> set;
};

// An empty token has no control block at all; an expired one still has its own.
inline bool watches_nothing(const std::weak_ptr<const void>& token) {
    const std::weak_ptr<const void> empty;
    return !token.owner_before(empty) && !empty.owner_before(token);
}

inline bool token_alive(const std::weak_ptr<const void>& token) {
    return !token.expired() || watches_nothing(token);
}

}  // namespace engine
