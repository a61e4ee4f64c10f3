#pragma once

#include <vector>

#include "engine/audio/sound_clip.h"

namespace engine {

// Where the game's sounds go. Every call comes from the game's thread and returns at once: a
// device that plays in real time hands the requests over to its own audio thread.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // The rate the device mixes at, in frames per second; clips are made for it.
    virtual int sample_rate() const = 0;
    // The sounds that play() names by index; given once at start-up, before the first play.
    virtual void load_clips(std::vector<SoundClip> clips) = 0;
    // Starts clip `clip` at `gain`; an unknown index plays nothing.
    virtual void play(int clip, float gain) = 0;
    // The master volume, 0 to 1, for every sound, those already playing included.
    virtual void set_volume(float volume) = 0;
};

}  // namespace engine
