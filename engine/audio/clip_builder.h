#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/sound_clip.h"

namespace engine {

enum class Wave : std::uint8_t { Sine, Triangle };

// How one layer of a sound swells and fades: a linear rise over `attack` seconds, then an
// exponential fall with the time constant `decay` seconds. Every layer also fades out linearly
// over its last few milliseconds, so that it ends on silence and never clicks.
struct Envelope {
    double attack = 0.002;
    double decay = 0.1;
};

// Synthesises a clip by adding layers of tones and noise into a buffer of fixed length. Cheap
// enough to run at start-up: a few nanoseconds per frame of each layer.
class ClipBuilder {
public:
    // The noise is drawn from a generator seeded with `noise_seed`, so a clip comes out the same
    // every time.
    ClipBuilder(int sample_rate, double seconds, std::uint32_t noise_seed = 1);

    int sample_rate() const { return rate_; }
    std::size_t frames() const { return samples_.size(); }

    // Adds a tone from `start` for `length` seconds, its pitch gliding exponentially from
    // `from_hz` to `to_hz` (equal for a steady pitch). Whatever lies past the clip's end is cut.
    ClipBuilder& tone(Wave wave, double from_hz, double to_hz, double start, double length, double gain,
                      Envelope envelope);
    // Adds white noise through a one-pole low-pass at `low_pass_hz` and a one-pole high-pass at
    // `high_pass_hz` (0 leaves that filter out).
    ClipBuilder& noise(double start, double length, double gain, Envelope envelope, double low_pass_hz,
                       double high_pass_hz);
    // Scales the clip so that its loudest sample has the magnitude `peak`; a silent clip stays so.
    ClipBuilder& normalize(double peak);

    SoundClip take();

private:
    std::size_t frame_at(double seconds) const;
    // Frames of a layer within the clip, ending early where its decay has fallen out of hearing.
    std::size_t layer_frames(double start, double length, const Envelope& envelope) const;
    // sin(2 pi turns) for turns in [0, 1), from a table made on first use.
    double sine(double turns);
    // Uniform in [-1, 1).
    double next_noise();

    int rate_;
    std::vector<float> samples_;
    std::vector<double> sine_table_;
    std::uint32_t noise_state_;
};

}  // namespace engine
