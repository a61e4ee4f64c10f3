#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/sound_clip.h"

namespace engine {

// Mixes mono clips into interleaved stereo. A fixed number of voices, so rapid repeats overlap
// instead of cutting each other off, and a bounded cost per block; when every voice is busy the
// oldest is stolen and faded out over a few milliseconds rather than cut. Voices are summed in
// float, scaled by the master volume and passed through a soft limiter, so no sum can clip.
// Not thread-safe: one thread (the audio thread) owns it, and mix() never allocates.
class Mixer {
public:
    static constexpr int CHANNELS = 2;
    static constexpr int DEFAULT_VOICES = 12;
    // A stolen voice fades out over this many frames (2 ms at 48 kHz).
    static constexpr int STEAL_FADE_FRAMES = 96;
    // A change of the master volume glides over this many frames (10 ms at 48 kHz), without
    // the zipper noise of a sudden step.
    static constexpr int VOLUME_GLIDE_FRAMES = 480;
    // Output up to this magnitude passes unchanged; above it the limiter bends it towards 1.
    static constexpr float LIMITER_KNEE = 0.7f;
    // The int16 path mixes in blocks of at most this many frames.
    static constexpr int BLOCK_FRAMES = 512;

    explicit Mixer(int max_voices = DEFAULT_VOICES);

    // Replaces the clips and silences every voice.
    void set_clips(std::vector<SoundClip> clips);
    int clip_count() const { return static_cast<int>(clips_.size()); }

    // Starts a clip at `gain` (clamped to 0..4) from the next mixed frame; false for an index
    // that names no clip.
    bool play(int clip, float gain);
    // 0 to 1, clamped; at once while nothing plays, else by a short glide.
    void set_volume(float volume);
    float volume() const { return target_volume_; }

    int max_voices() const { return static_cast<int>(voices_.size()); }
    int active_voices() const;

    // Writes `frames` interleaved stereo frames; every sample lies in [-1, 1].
    void mix(float* out, int frames);
    // The same, converted to 16-bit samples.
    void mix(std::int16_t* out, int frames);

    // The soft limiter: the identity up to the knee, then a tanh curve that never reaches 1.
    static float limit(float x);

private:
    struct Voice {
        int clip = -1;  // -1: free
        std::size_t position = 0;
        float gain = 0.0f;
        std::uint64_t started = 0;  // order of starting, for stealing the oldest
        int fade_left = 0;  // frames left of a steal's fade-out
    };

    // Adds a voice's next frames to the left channel of `out`; false once the voice is done.
    bool add_voice(Voice& voice, float* out, int frames) const;

    std::vector<SoundClip> clips_;
    std::vector<Voice> voices_;
    // Stolen voices, finishing their fade-out; as many as there are voices.
    std::vector<Voice> fading_;
    std::vector<float> block_;
    std::uint64_t next_start_ = 1;
    float target_volume_ = 1.0f;
    float volume_ = 1.0f;
};

}  // namespace engine
