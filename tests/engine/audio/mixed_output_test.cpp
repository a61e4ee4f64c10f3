/*
 * Calls render() on a MixedOutput directly and checks the loudest sample of each block, to show
 * how volume, gain and clip numbers affect what is heard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/audio/mixed_output.h"

namespace engine {
namespace {

// The largest sample magnitude over `frames` frames.
int loudest(MixedOutput& out, int frames) {
    // A frame has one sample for each channel, so the block needs frames times CHANNELS entries.
    std::vector<std::int16_t> block(static_cast<std::size_t>(frames * Mixer::CHANNELS));
    out.render(block.data(), frames);
    int peak = 0;
    for (std::int16_t s : block) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(MixedOutput, PlaysWhatWasQueuedAtTheVolumeSetBeforeIt) {
    struct Case {
        float volume;
        float gain;
        int expected_peak;
    };
    // A constant 0.5 is about 16384 in 16 bits. Volume and gain both multiply it, so a gain of
    // 0.25 leaves 4096.
    const Case cases[] = {{1.0f, 1.0f, 16384}, {0.5f, 1.0f, 8192}, {1.0f, 0.25f, 4096}, {0.0f, 1.0f, 0}};
    for (const Case& c : cases) {
        MixedOutput out;
        out.load_clips({SoundClip{std::vector<float>(480, 0.5f)}});
        out.set_volume(c.volume);
        EXPECT_EQ(loudest(out, 256), 0) << "nothing plays before a request";
        out.play(0, c.gain);
        EXPECT_NEAR(loudest(out, 512), c.expected_peak, 1) << c.volume << " " << c.gain;
        EXPECT_EQ(loudest(out, 256), 0) << "the clip has ended";
    }
}

TEST(MixedOutput, MutingSilencesASoundAlreadyPlaying) {
    MixedOutput out;
    out.load_clips({SoundClip{std::vector<float>(48000, 0.5f)}});
    out.play(0, 1.0f);
    EXPECT_GT(loudest(out, 512), 16000);
    out.set_volume(0.0f);
    // The volume glides down during these frames, so they may still sound; their peak is ignored
    // and only what follows must be silent.
    loudest(out, Mixer::VOLUME_GLIDE_FRAMES);
    EXPECT_EQ(loudest(out, 2048), 0);
}

TEST(MixedOutput, AnUnknownClipIsIgnored) {
    MixedOutput out;
    out.load_clips({SoundClip{std::vector<float>(100, 0.5f)}});
    // One clip is loaded, so 0 is the only valid number: 5 lies past the end and -1 before the
    // start.
    out.play(5, 1.0f);
    out.play(-1, 1.0f);
    EXPECT_EQ(loudest(out, 512), 0);
}

}  // namespace
}  // namespace engine
