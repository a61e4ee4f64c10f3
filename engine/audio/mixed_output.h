#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/audio/play_queue.h"

namespace engine {

// A device that mixes on demand: the game's calls are queued without waiting, and render(),
// called on the audio thread (or by a test), takes them in and mixes the next block. The SDL
// device is this with an output attached; without one it is how the mixing is tested.
class MixedOutput : public AudioDevice {
public:
    static constexpr int DEFAULT_SAMPLE_RATE = 48000;

    explicit MixedOutput(int sample_rate = DEFAULT_SAMPLE_RATE, int max_voices = Mixer::DEFAULT_VOICES);

    int sample_rate() const override { return rate_; }
    // Must not run while render() runs; a device with an audio thread holds it off meanwhile.
    void load_clips(std::vector<SoundClip> clips) override;
    void play(int clip, float gain) override;
    void set_volume(float volume) override;

    // The audio thread's side: applies the waiting requests, then writes `frames` interleaved
    // stereo frames. Neither locks nor allocates.
    void render(std::int16_t* out, int frames);

private:
    int rate_;
    Mixer mixer_;
    PlayQueue queue_;
    std::atomic<float> volume_{1.0f};
};

}  // namespace engine
