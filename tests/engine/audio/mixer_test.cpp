/*
 * Drives a Mixer directly and checks the samples it writes: summing, scaling, gliding, limiting,
 * voice stealing and the 16-bit output. Most tests set clips of constant level, start them with
 * play and pull frames through mix_left, so a wrong level shows which voice is missing or extra.
 * Pulling frames is what moves a clip forward, so the frame counts passed to mix decide where
 * sounds overlap. Clips have to be set before play, which takes an index into them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/mixer.h"

namespace engine {
namespace {

// A clip holding one value throughout: in a sum, every voice can be told apart by its level.
SoundClip level_clip(float value, int frames) {
    return SoundClip{std::vector<float>(static_cast<std::size_t>(frames), value)};
}

// Mixes `frames` and returns the left channel; fails the test when the channels differ.
std::vector<float> mix_left(Mixer& mixer, int frames) {
    // Prefilled with 9, far from any level expected here, so a sample that mix skipped or added
    // onto would show.
    std::vector<float> out(static_cast<std::size_t>(frames * Mixer::CHANNELS), 9.0f);
    mixer.mix(out.data(), frames);
    std::vector<float> left;
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<std::size_t>(i * Mixer::CHANNELS);
        // Not an ASSERT, since gtest's fatal checks need a function that returns void.
        EXPECT_EQ(out[at], out[at + 1]) << "frame " << i;
        left.push_back(out[at]);
    }
    return left;
}

// Clip 0 has played 300 of its 1000 frames when clip 1 starts. The next 700 frames hold both
// (0.3), the 300 after them only clip 1 (0.2), and the last 100 are silent with no voice left
// active.
TEST(Mixer, OverlappingSoundsAddUpWhereTheyOverlap) {
    Mixer mixer;
    mixer.set_clips({level_clip(0.1f, 1000), level_clip(0.2f, 1000)});
    ASSERT_TRUE(mixer.play(0, 1.0f));
    const std::vector<float> first = mix_left(mixer, 300);
    ASSERT_TRUE(mixer.play(1, 1.0f));
    const std::vector<float> rest = mix_left(mixer, 1100);
    for (float s : first) EXPECT_FLOAT_EQ(s, 0.1f);
    for (int i = 0; i < 700; ++i) EXPECT_FLOAT_EQ(rest[static_cast<std::size_t>(i)], 0.3f) << i;
    for (int i = 700; i < 1000; ++i) EXPECT_FLOAT_EQ(rest[static_cast<std::size_t>(i)], 0.2f) << i;
    for (int i = 1000; i < 1100; ++i) EXPECT_EQ(rest[static_cast<std::size_t>(i)], 0.0f) << i;
    EXPECT_EQ(mixer.active_voices(), 0);
}

TEST(Mixer, TheSameSoundStartedAgainOverlapsItself) {
    Mixer mixer;
    mixer.set_clips({level_clip(0.1f, 400)});
    // After the third tap the voices have played 300, 200 and 100 of their 400 frames, so the next
    // frame still sums all three.
    for (int tap = 0; tap < 3; ++tap) {
        ASSERT_TRUE(mixer.play(0, 1.0f));
        mix_left(mixer, 100);
    }
    EXPECT_EQ(mixer.active_voices(), 3);
    EXPECT_FLOAT_EQ(mix_left(mixer, 1)[0], 0.3f);
}

TEST(Mixer, VolumeAndGainScaleTheOutput) {
    struct Case {
        float volume;
        float gain;
        float expected;
    };
    // Expected is 0.4 * volume * gain with the volume held to 0..1: 0.8 and 0.5 give 0.16, 1.7
    // acts as 1 and -0.3 as 0. Each sample is compared, so a volume set before the first mix must
    // apply from the first frame, without a glide.
    const Case cases[] = {
        {1.0f, 1.0f, 0.4f}, {0.5f, 1.0f, 0.2f}, {0.8f, 0.5f, 0.16f},
        {0.0f, 1.0f, 0.0f}, {1.7f, 1.0f, 0.4f}, {-0.3f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        mixer.set_clips({level_clip(0.4f, 256)});
        mixer.set_volume(c.volume);
        ASSERT_TRUE(mixer.play(0, c.gain));
        for (float s : mix_left(mixer, 256)) ASSERT_NEAR(s, c.expected, 1e-6f) << c.volume << " " << c.gain;
    }
}

TEST(Mixer, AVolumeChangeWhilePlayingGlidesInsteadOfStepping) {
    Mixer mixer;
    mixer.set_clips({level_clip(0.4f, 4000)});
    ASSERT_TRUE(mixer.play(0, 1.0f));
    // Some frames must be mixed at full volume first, or there is nothing to glide from.
    mix_left(mixer, 10);
    mixer.set_volume(0.0f);
    const std::vector<float> out = mix_left(mixer, Mixer::VOLUME_GLIDE_FRAMES + 50);
    // A straight glide from 0.4 to 0 spreads the drop evenly over its frames; the small extra
    // absorbs rounding.
    const float largest_step = 0.4f / static_cast<float>(Mixer::VOLUME_GLIDE_FRAMES) + 1e-6f;
    float previous = 0.4f;
    for (float s : out) {
        EXPECT_LE(s, previous);
        EXPECT_LE(previous - s, largest_step);
        previous = s;
    }
    // A straight glide is near 0.2 halfway, so this rules out a drop that is mostly over early.
    EXPECT_GT(out[Mixer::VOLUME_GLIDE_FRAMES / 2], 0.1f);
    EXPECT_EQ(out.back(), 0.0f);
}

TEST(Mixer, TheLimiterPassesQuietSamplesAndBendsLoudOnesBelowFullScale) {
    for (float x : {0.0f, 0.25f, -0.5f, Mixer::LIMITER_KNEE, -Mixer::LIMITER_KNEE}) EXPECT_EQ(Mixer::limit(x), x) << x;
    // Starting from the knee's own output makes the first bent sample prove that the curve goes on
    // upward from there.
    float previous = Mixer::limit(Mixer::LIMITER_KNEE);
    for (float x = Mixer::LIMITER_KNEE + 0.01f; x < 40.0f; x *= 1.05f) {
        const float y = Mixer::limit(x);
        EXPECT_LE(y, 1.0f) << x;
        // Louder stays louder until float runs out of steps below 1.
        if (x < 2.0f) {
            EXPECT_GT(y, previous) << x;
            EXPECT_LT(y, 1.0f) << x;
        } else {
            EXPECT_GE(y, previous) << x;
        }
        // Negative samples bend as the mirror image of positive ones.
        EXPECT_EQ(Mixer::limit(-x), -y) << x;
        previous = y;
    }
}

// A square wave of amplitude 0.3: it flips sign every 50 frames.
SoundClip square_clip() {
    std::vector<float> square(2000);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 == 0 ? 0.3f : -0.3f;
    return SoundClip{square};
}

TEST(Mixer, StackedLoudVoicesGrowLouderButNeverClipOrWrap) {
    float previous = 0.0f;
    for (int voices : {1, 2, 3, 4, 5, 6, 7, 8, 12, 24}) {
        Mixer mixer(voices);
        mixer.set_clips({square_clip()});
        // Mixing moves the voices on, so the 16-bit version of the same passage needs a second
        // mixer in the same state.
        Mixer twin(voices);
        twin.set_clips({square_clip()});
        for (int v = 0; v < voices; ++v) {
            ASSERT_TRUE(mixer.play(0, 1.0f));
            ASSERT_TRUE(twin.play(0, 1.0f));
        }
        std::vector<float> as_float(2000 * Mixer::CHANNELS);
        std::vector<std::int16_t> as_int(as_float.size());
        mixer.mix(as_float.data(), 2000);
        twin.mix(as_int.data(), 2000);
        // Frame 0 lies in a positive half of the wave. All later samples must have this same size,
        // so the limiter may not drift over time.
        const float level = as_float[0];
        for (std::size_t i = 0; i < as_float.size(); ++i) {
            // Samples are interleaved: dividing by the channels gives the frame, and by 50 the
            // half wave. With two channels, sample 100 is frame 50, the first negative one.
            const bool high = (i / Mixer::CHANNELS / 50) % 2 == 0;
            ASSERT_FLOAT_EQ(high ? as_float[i] : -as_float[i], level) << voices << " voices, sample " << i;
            const long whole = high ? as_int[i] : -as_int[i];
            ASSERT_EQ(whole, std::lrint(level * 32767.0f)) << voices << " voices, sample " << i;
        }
        EXPECT_LE(level, 1.0f) << voices;
        if (voices <= 8) {
            EXPECT_GT(level, previous) << voices;
            EXPECT_LT(level, 1.0f) << voices;
        }
        previous = level;
    }
}

TEST(Mixer, WhenEveryVoiceIsBusyTheOldestIsStolen) {
    // Levels of powers of two: the sum tells which clips are playing.
    Mixer mixer(4);
    std::vector<SoundClip> clips;
    // Clip k has level 2^k / 64. The clips are long because a voice ending by itself would change
    // the sum without a steal.
    for (int k = 0; k < 5; ++k) clips.push_back(level_clip(static_cast<float>(1 << k) / 64.0f, 5000));
    mixer.set_clips(std::move(clips));
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(mixer.play(k, 1.0f));
        mix_left(mixer, 10);
    }
    EXPECT_FLOAT_EQ(mix_left(mixer, 1)[0], 15.0f / 64.0f);

    struct Step {
        int clip;
        float expected_sum;  // in 64ths, once the stolen voice has faded
    };
    // Clip 0 goes first, then clip 1: the oldest, not the first slot or the quietest.
    const Step steps[] = {{4, 30.0f}, {0, 29.0f}, {1, 27.0f}};
    for (const Step& step : steps) {
        const float before = mix_left(mixer, 1)[0];
        ASSERT_TRUE(mixer.play(step.clip, 1.0f));
        // The stolen voice is still fading here but no longer counts as active.
        EXPECT_EQ(mixer.active_voices(), 4);
        const std::vector<float> out = mix_left(mixer, Mixer::STEAL_FADE_FRAMES + 10);
        // The stolen voice fades out: no step larger than its share of one fade frame.
        const float stolen = std::abs(before + static_cast<float>(1 << step.clip) / 64.0f - step.expected_sum / 64.0f);
        // The new voice enters at full level at once, so the fade starts from the old sum plus the
        // new clip.
        float previous = before + static_cast<float>(1 << step.clip) / 64.0f;
        for (float s : out) {
            EXPECT_LE(std::abs(s - previous), stolen / static_cast<float>(Mixer::STEAL_FADE_FRAMES) + 1e-5f);
            previous = s;
        }
        EXPECT_FLOAT_EQ(out.back(), step.expected_sum / 64.0f) << step.clip;
    }
}

TEST(Mixer, AnUnknownClipPlaysNothing) {
    Mixer mixer;
    mixer.set_clips({level_clip(0.5f, 100)});
    for (int clip : {-1, 1, 99}) EXPECT_FALSE(mixer.play(clip, 1.0f)) << clip;
    EXPECT_EQ(mixer.active_voices(), 0);
    for (float s : mix_left(mixer, 100)) EXPECT_EQ(s, 0.0f);
}

TEST(Mixer, SixteenBitOutputMatchesTheFloatMixAcrossBlocks) {
    // An odd length that spans several internal blocks, and a clip that is not level.
    const int frames = Mixer::BLOCK_FRAMES * 2 + 277;
    std::vector<float> ramp(static_cast<std::size_t>(frames));
    // The value changes with every frame, so a frame lost or repeated at a block edge in just one
    // of the two formats would show.
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = -0.6f + 1.2f * static_cast<float>(i) / static_cast<float>(frames);
    Mixer a;
    Mixer b;
    for (Mixer* m : {&a, &b}) {
        m->set_clips({SoundClip{ramp}});
        m->set_volume(0.9f);
        ASSERT_TRUE(m->play(0, 1.0f));
    }
    std::vector<float> f(static_cast<std::size_t>(frames * Mixer::CHANNELS));
    std::vector<std::int16_t> s(f.size());
    a.mix(f.data(), frames);
    b.mix(s.data(), frames);
    for (std::size_t i = 0; i < f.size(); ++i)
        ASSERT_EQ(s[i], static_cast<std::int16_t>(std::lrint(f[i] * 32767.0f))) << i;
}

}  // namespace
}  // namespace engine
