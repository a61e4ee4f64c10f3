#pragma once

#include <cstdint>

namespace engine {

// Placement of content along one axis of its box: left/top, centre, right/bottom.
enum class TextAlign : std::uint8_t { Begin, Center, End };

inline float align_factor(TextAlign a) {
    switch (a) {
        case TextAlign::Begin: return 0.0f;
        case TextAlign::Center: return 0.5f;
        case TextAlign::End: return 1.0f;
    }
    return 0.0f;
}

}  // namespace engine
