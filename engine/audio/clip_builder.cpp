#include "engine/audio/clip_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// The fade that closes every layer.
constexpr double TAIL_SECONDS = 0.004;

// One pole's coefficient for a cut-off frequency.
double one_pole(double cutoff_hz, int rate) {
    return 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff_hz / static_cast<double>(rate));
}

}  // namespace

ClipBuilder::ClipBuilder(int sample_rate, double seconds, std::uint32_t noise_seed)
    : rate_(std::max(sample_rate, 1)), noise_state_(noise_seed == 0 ? 1u : noise_seed) {
    samples_.assign(static_cast<std::size_t>(std::lround(std::max(seconds, 0.0) * rate_)), 0.0f);
}

std::size_t ClipBuilder::frame_at(double seconds) const {
    const double f = std::round(std::max(seconds, 0.0) * rate_);
    return std::min(static_cast<std::size_t>(f), samples_.size());
}

double ClipBuilder::level(const Envelope& envelope, std::size_t i, std::size_t count) const {
    const double t = static_cast<double>(i) / rate_;
    double v = 1.0;
    if (envelope.attack > 0.0 && t < envelope.attack)
        v = t / envelope.attack;
    else if (envelope.decay > 0.0)
        v = std::exp(-(t - std::max(envelope.attack, 0.0)) / envelope.decay);
    const auto tail = std::min(count, static_cast<std::size_t>(TAIL_SECONDS * rate_) + 1);
    const std::size_t left = count - i - 1;
    if (left < tail) v *= static_cast<double>(left) / static_cast<double>(tail);
    return v;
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
    const std::size_t count = frame_at(start + length) - first;
    if (count == 0 || from_hz <= 0.0 || to_hz <= 0.0) return *this;
    const double full = std::max(length * rate_, 1.0);
    const double ratio = to_hz / from_hz;
    // In turns; both waves start from zero, rising.
    double phase = wave == Wave::Sine ? 0.0 : 0.25;
    for (std::size_t i = 0; i < count; ++i) {
        double s = 0.0;
        if (wave == Wave::Sine)
            s = std::sin(2.0 * std::numbers::pi * phase);
        else
            s = 1.0 - 4.0 * std::abs(phase - 0.5);  // 0 at a quarter turn, 1 at a half
        samples_[first + i] += static_cast<float>(gain * level(envelope, i, count) * s);
        const double hz = from_hz * std::pow(ratio, static_cast<double>(i) / full);
        phase += hz / rate_;
        phase -= std::floor(phase);
    }
    return *this;
}

ClipBuilder& ClipBuilder::noise(double start, double length, double gain, Envelope envelope,
                                double low_pass_hz, double high_pass_hz) {
    const std::size_t first = frame_at(start);
    const std::size_t count = frame_at(start + length) - first;
    const double lp = low_pass_hz > 0.0 ? one_pole(low_pass_hz, rate_) : 1.0;
    const double hp = high_pass_hz > 0.0 ? one_pole(high_pass_hz, rate_) : 0.0;
    double low = 0.0;
    double floor_part = 0.0;  // what the high-pass takes away
    for (std::size_t i = 0; i < count; ++i) {
        low += lp * (next_noise() - low);
        floor_part += hp * (low - floor_part);
        samples_[first + i] += static_cast<float>(gain * level(envelope, i, count) * (low - floor_part));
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
