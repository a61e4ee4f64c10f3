#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/mixed_output.h"

namespace engine {

// The system's sound output through SDL: 48 kHz, stereo, 16-bit, in blocks of 512 frames
// (about 11 ms). SDL's audio thread runs the mixer; the game's calls reach it through the
// lock-free queue of MixedOutput. The only file that includes SDL's audio.
class SdlAudioDevice final : public MixedOutput {
public:
    // Null when the system has no audio output (no driver, no device): the game then plays
    // through a null device, silently and without a message.
    static std::unique_ptr<SdlAudioDevice> open();
    ~SdlAudioDevice() override;

    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Holds the audio thread off while the clips are swapped in.
    void load_clips(std::vector<SoundClip> clips) override;

private:
    SdlAudioDevice() = default;
    static void fill(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
};

}  // namespace engine
