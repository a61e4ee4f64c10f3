#include "engine/audio/sdl_audio_device.h"

#include <SDL.h>

namespace engine {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = DEFAULT_SAMPLE_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = Mixer::CHANNELS;
    want.samples = Mixer::BLOCK_FRAMES;
    want.callback = &SdlAudioDevice::fill;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device->device_, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    // Closing waits for a running callback, so the mixer is not used past this point.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::load_clips(std::vector<SoundClip> clips) {
    SDL_LockAudioDevice(device_);
    MixedOutput::load_clips(std::move(clips));
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::fill(void* self, std::uint8_t* stream, int bytes) {
    constexpr int FRAME_BYTES = static_cast<int>(sizeof(std::int16_t)) * Mixer::CHANNELS;
    // SDL hands over a buffer aligned for its sample format.
    static_cast<SdlAudioDevice*>(self)->render(reinterpret_cast<std::int16_t*>(stream), bytes / FRAME_BYTES);
}

}  // namespace engine
