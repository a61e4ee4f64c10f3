/*
 * Maps a clamped time fraction to progress, one formula per curve.
 */
#include "engine/anim/ease.h"

#include <algorithm>

namespace engine {

float apply_ease(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::QuadIn:
            return t * t;
        case Ease::BackOut: {
            constexpr float s = 1.70158f;
            const float u = t - 1.0f;
            // At t = 0.5, u is -0.5 and the result about 1.088, already past the end.
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
    }
    return t;
}

}  // namespace engine
