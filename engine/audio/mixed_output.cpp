/*
 * play() and set_volume() only leave a request or an atomic value behind; render() carries both
 * into the mixer before its block.
 */
#include "engine/audio/mixed_output.h"

#include <algorithm>

namespace engine {

MixedOutput::MixedOutput(int sample_rate, int max_voices) : rate_(std::max(sample_rate, 1)), mixer_(max_voices) {}

void MixedOutput::load_clips(std::vector<SoundClip> clips) { mixer_.set_clips(std::move(clips)); }

void MixedOutput::play(int clip, float gain) { queue_.push({clip, gain}); }

void MixedOutput::set_volume(float volume) { volume_.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed); }

void MixedOutput::render(std::int16_t* out, int frames) {
    // Volume goes first: over silence it applies at once instead of gliding under new sounds.
    mixer_.set_volume(volume_.load(std::memory_order_relaxed));
    for (PlayRequest r; queue_.pop(r);) mixer_.play(r.clip, r.gain);
    mixer_.mix(out, frames);
}

}  // namespace engine
