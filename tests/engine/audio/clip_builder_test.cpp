/*
 * Builds short clips with ClipBuilder and judges them by their samples. Pitch and brightness are
 * measured by counting sign changes, loudness by the peak over a range. Layers are added with
 * tone() and noise(), normalize() may then scale the sum, and take() hands over the finished clip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/clip_builder.h"

namespace engine {
namespace {

constexpr int RATE = 48000;

// Counts sign changes between neighbours within [from, to). Zero counts as positive, so silence
// adds none.
int sign_changes(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0.0f) != (s[i] < 0.0f)) ++n;
    return n;
}

// The largest magnitude within [from, to), or 0 when the range is empty.
float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float p = 0.0f;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

TEST(ClipBuilder, TonesHaveTheirPitch) {
    struct Case {
        Wave wave;
        double hz;
    };
    for (const Case& c : {Case{Wave::Sine, 440.0}, Case{Wave::Triangle, 440.0}, Case{Wave::Sine, 1250.0},
                          Case{Wave::Triangle, 97.0}}) {
        ClipBuilder b(RATE, 1.0);
        // Equal start and end pitches hold the tone steady, so one second at 440 Hz has to give
        // about 880 sign changes.
        b.tone(c.wave, c.hz, c.hz, 0.0, 1.0, 0.5, {0.0, 0.0});
        const SoundClip clip = b.take();
        ASSERT_EQ(clip.samples.size(), static_cast<std::size_t>(RATE));
        // Two sign changes per period.
        EXPECT_NEAR(sign_changes(clip.samples, 0, clip.samples.size()), 2.0 * c.hz, 2.0) << c.hz;
        EXPECT_NEAR(peak(clip.samples, 0, clip.samples.size()), 0.5f, 0.01f) << c.hz;
    }
}

TEST(ClipBuilder, AGlideRisesExponentially) {
    ClipBuilder b(RATE, 1.0);
    b.tone(Wave::Sine, 200.0, 800.0, 0.0, 1.0, 0.5, {0.0, 0.0});
    const SoundClip clip = b.take();
    // A tenth of a second is 4800 samples. Dividing a count by 0.2, two changes per period times
    // 0.1 s, gives the mean pitch in Hz.
    const std::size_t tenth = RATE / 10;
    // Mean pitch over the first and the last tenth: 200 * 4^t integrated over each.
    const double first = sign_changes(clip.samples, 0, tenth) / 0.2;
    const double last = sign_changes(clip.samples, clip.samples.size() - tenth, clip.samples.size()) / 0.2;
    // The expected means are about 215 Hz and 747 Hz. A glide that rises in a straight line would
    // average 230 Hz and 770 Hz instead.
    EXPECT_NEAR(first, 200.0 * (std::pow(4.0, 0.1) - 1.0) / (0.1 * std::log(4.0)), 15.0);
    EXPECT_NEAR(last, 200.0 * (4.0 - std::pow(4.0, 0.9)) / (0.1 * std::log(4.0)), 15.0);
}

TEST(ClipBuilder, EveryLayerRisesFromAndFallsToSilence) {
    ClipBuilder b(RATE, 0.5);
    // The tone sounds from 0.1 s to 0.3 s and the noise from 0.25 s to 0.35 s, so they overlap for
    // 0.05 s.
    b.tone(Wave::Triangle, 300.0, 300.0, 0.1, 0.2, 1.0, {0.01, 1.0});
    b.noise(0.25, 0.1, 1.0, {0.0, 1.0}, 0.0, 0.0);
    const SoundClip clip = b.take();
    const auto at = [](double seconds) { return static_cast<std::size_t>(seconds * RATE); };
    EXPECT_EQ(peak(clip.samples, 0, at(0.1)), 0.0f);
    // An attack of 0.01 s is 480 samples, so within the first 20 the level can reach at most
    // 20/480, about 0.04.
    EXPECT_LT(peak(clip.samples, at(0.1), at(0.1) + 20), 20.0f / 480.0f);  // the attack
    EXPECT_GT(peak(clip.samples, at(0.15), at(0.2)), 0.9f);
    // The tone's tail ends on silence under the noise, which starts at full strength...
    EXPECT_GT(peak(clip.samples, at(0.25), at(0.25) + 50), 0.3f);
    // ...and fades out itself before its end.
    EXPECT_LT(std::abs(clip.samples[at(0.35) - 1]), 0.01f);
    EXPECT_EQ(peak(clip.samples, at(0.35) + 1, clip.samples.size()), 0.0f);
}

TEST(ClipBuilder, TheDecayFallsByEOverItsTimeConstant) {
    ClipBuilder b(RATE, 1.0);
    b.tone(Wave::Sine, 1000.0, 1000.0, 0.0, 1.0, 1.0, {0.01, 0.1});
    const SoundClip clip = b.take();
    // The window is 48 samples, one full period at 1000 Hz, so it contains a crest wherever it
    // starts.
    const auto window_peak = [&](double t) {
        const auto at = static_cast<std::size_t>(t * RATE);
        return peak(clip.samples, at, at + RATE / 1000);
    };
    // The attack ends at 0.01 s. One time constant of 0.1 s later the peak must be down to about
    // 0.37 of its value there, and after three to about 0.05.
    EXPECT_NEAR(window_peak(0.11) / window_peak(0.01), std::exp(-1.0), 0.03);
    EXPECT_NEAR(window_peak(0.31) / window_peak(0.01), std::exp(-3.0), 0.01);
}

TEST(ClipBuilder, PartsPastTheEndAreCut) {
    ClipBuilder b(RATE, 0.1);
    // The tone would run on to 10.05 s but has to stop with the clip at 0.1 s. The noise starts
    // only after that end and must add nothing.
    b.tone(Wave::Sine, 440.0, 440.0, 0.05, 10.0, 1.0, {0.0, 0.0});
    b.noise(0.5, 1.0, 1.0, {0.0, 0.0}, 0.0, 0.0);
    const SoundClip clip = b.take();
    ASSERT_EQ(clip.samples.size(), static_cast<std::size_t>(RATE / 10));
    EXPECT_EQ(peak(clip.samples, 0, RATE / 20), 0.0f);
    EXPECT_GT(peak(clip.samples, RATE / 20, clip.samples.size()), 0.9f);
}

TEST(ClipBuilder, FilteredNoiseIsDarkerAndTheSameForTheSameSeed) {
    auto noise = [](double low_pass, double high_pass, std::uint32_t seed) {
        ClipBuilder b(RATE, 0.5, seed);
        b.noise(0.0, 0.5, 1.0, {0.0, 0.0}, low_pass, high_pass);
        return b.take().samples;
    };
    // All three share one seed, so only the filter settings tell them apart.
    const auto bright = noise(0.0, 0.0, 7);
    const auto dark = noise(400.0, 0.0, 7);
    const auto band = noise(400.0, 200.0, 7);
    EXPECT_LT(sign_changes(dark, 0, dark.size()) * 3, sign_changes(bright, 0, bright.size()));
    // A high-pass removes the slow drift the low-pass leaves: more sign changes, not fewer.
    EXPECT_GT(sign_changes(band, 0, band.size()), sign_changes(dark, 0, dark.size()));
    EXPECT_EQ(noise(0.0, 0.0, 7), bright);
    EXPECT_NE(noise(0.0, 0.0, 8), bright);
}

TEST(ClipBuilder, NormalizeSetsThePeak) {
    ClipBuilder b(RATE, 0.1);
    b.tone(Wave::Sine, 440.0, 440.0, 0.0, 0.1, 0.3, {0.0, 0.0});
    const SoundClip clip = b.normalize(0.8).take();
    EXPECT_FLOAT_EQ(peak(clip.samples, 0, clip.samples.size()), 0.8f);
    // A clip without layers has a peak of 0, which no factor can raise to 0.8, so it has to stay
    // silent.
    ClipBuilder quiet(RATE, 0.1);
    const SoundClip silent = quiet.normalize(0.8).take();
    EXPECT_EQ(peak(silent.samples, 0, silent.samples.size()), 0.0f);
}

}  // namespace
}  // namespace engine
