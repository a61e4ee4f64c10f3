#include "engine/audio/clip_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// The fade that closes every layer.
constexpr double TAIL_SECONDS = 0.004;
// A decay is cut once it has fallen this far (-100 dB), well below the last bit of 16-bit output.
constexpr double DECAY_FLOOR = 1e-5;
// Entries of one turn of the sine table, read with linear interpolation (error about 1e-6).
constexpr std::size_t SINE_STEPS = 2048;

// One pole's coefficient for a cut-off frequency.
double one_pole(double cutoff_hz, int rate) {
    return 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff_hz / static_cast<double>(rate));
}

// Steps an envelope along one layer frame by frame, with no exp() per frame.
class EnvelopeCursor {
public:
    EnvelopeCursor(const Envelope& e, std::size_t count, int rate)
        : attack_frames_(e.attack > 0.0 ? e.attack * rate : 0.0),
          fall_(e.decay > 0.0 ? std::exp(-1.0 / (e.decay * rate)) : 1.0),
          count_(count),
          tail_(std::min(count, static_cast<std::size_t>(TAIL_SECONDS * rate) + 1)) {}

    double next() {
        double v = 1.0;
        if (static_cast<double>(i_) < attack_frames_) {
            v = static_cast<double>(i_) / attack_frames_;
        } else {
            v = decayed_;
            decayed_ *= fall_;
        }
        const std::size_t left = count_ - i_ - 1;
        if (left < tail_) v *= static_cast<double>(left) / static_cast<double>(tail_);
        ++i_;
        return v;
    }

private:
    double attack_frames_;
    double fall_;
    std::size_t count_;
    std::size_t tail_;
    std::size_t i_ = 0;
    double decayed_ = 1.0;
};

}  // namespace

ClipBuilder::ClipBuilder(int sample_rate, double seconds, std::uint32_t noise_seed)
    : rate_(std::max(sample_rate, 1)), noise_state_(noise_seed == 0 ? 1u : noise_seed) {
    samples_.assign(static_cast<std::size_t>(std::lround(std::max(seconds, 0.0) * rate_)), 0.0f);
}

std::size_t ClipBuilder::frame_at(double seconds) const {
    const double f = std::round(std::max(seconds, 0.0) * rate_);
    return std::min(static_cast<std::size_t>(f), samples_.size());
}

std::size_t ClipBuilder::layer_frames(double start, double length, const Envelope& envelope) const {
    double audible = length;
    if (envelope.decay > 0.0)
        audible = std::min(audible, std::max(envelope.attack, 0.0) - envelope.decay * std::log(DECAY_FLOOR));
    return frame_at(start + audible) - frame_at(start);
}

double ClipBuilder::sine(double turns) {
    if (sine_table_.empty()) {
        sine_table_.resize(SINE_STEPS + 1);
        for (std::size_t i = 0; i <= SINE_STEPS; ++i)
            sine_table_[i] = std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / SINE_STEPS);
    }
    const double at = turns * SINE_STEPS;
    const auto i = std::min(static_cast<std::size_t>(at), SINE_STEPS - 1);
    const double frac = at - static_cast<double>(i);
    return sine_table_[i] + (sine_table_[i + 1] - sine_table_[i]) * frac;
}

double ClipBuilder::next_noise() {
    // xorshift32: plenty for noise, and the same everywhere.
    noise_state_ ^= noise_state_ << 13;
    noise_state_ ^= noise_state_ >> 17;
    noise_state_ ^= noise_state_ << 5;
    return static_cast<double>(noise_state_) / 2147483648.0 - 1.0;
}

ClipBuilder& ClipBuilder::tone(Wave wave, double from_hz, double to_hz, double start, double length,
                               double gain, Envelope envelope) {
    const std::size_t first = frame_at(start);
    const std::size_t count = layer_frames(start, length, envelope);
    if (count == 0 || from_hz <= 0.0 || to_hz <= 0.0) return *this;
    // The pitch changes by the same factor every frame over the layer's full length.
    const double glide = std::pow(to_hz / from_hz, 1.0 / std::max(length * rate_, 1.0));
    double step = from_hz / rate_;  // turns per frame
    // In turns; both waves start from zero, rising.
    double phase = wave == Wave::Sine ? 0.0 : 0.25;
    EnvelopeCursor env(envelope, count, rate_);
    for (std::size_t i = 0; i < count; ++i) {
        const double s = wave == Wave::Sine ? sine(phase) : 1.0 - 4.0 * std::abs(phase - 0.5);
        samples_[first + i] += static_cast<float>(gain * env.next() * s);
        phase += step;
        if (phase >= 1.0) phase -= std::floor(phase);
        step *= glide;
    }
    return *this;
}

ClipBuilder& ClipBuilder::noise(double start, double length, double gain, Envelope envelope,
                                double low_pass_hz, double high_pass_hz) {
    const std::size_t first = frame_at(start);
    const std::size_t count = layer_frames(start, length, envelope);
    const double lp = low_pass_hz > 0.0 ? one_pole(low_pass_hz, rate_) : 1.0;
    const double hp = high_pass_hz > 0.0 ? one_pole(high_pass_hz, rate_) : 0.0;
    double low = 0.0;
    double floor_part = 0.0;  // what the high-pass takes away
    EnvelopeCursor env(envelope, count, rate_);
    for (std::size_t i = 0; i < count; ++i) {
        low += lp * (next_noise() - low);
        floor_part += hp * (low - floor_part);
        samples_[first + i] += static_cast<float>(gain * env.next() * (low - floor_part));
    }
    return *this;
}

ClipBuilder& ClipBuilder::normalize(double peak) {
    float loudest = 0.0f;
    for (float s : samples_) loudest = std::max(loudest, std::abs(s));
    if (loudest <= 0.0f) return *this;
    const auto k = static_cast<float>(peak / loudest);
    for (float& s : samples_) s *= k;
    return *this;
}

SoundClip ClipBuilder::take() {
    SoundClip clip;
    clip.samples = std::move(samples_);
    samples_.clear();
    return clip;
}

}  // namespace engine
