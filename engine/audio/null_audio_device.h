#pragma once

#include "engine/audio/audio_device.h"

namespace engine {

// No output: what a run without audio plays through, so the game needs no checks of its own.
class NullAudioDevice final : public AudioDevice {
public:
    static constexpr int SAMPLE_RATE = 48000;

    int sample_rate() const override { return SAMPLE_RATE; }
    void load_clips(std::vector<SoundClip>) override {}
    void play(int, float) override {}
    void set_volume(float) override {}
};

}  // namespace engine
