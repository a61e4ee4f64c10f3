#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/sound_clip.h"

namespace kelbix {

// The game's sounds, in the order of their clips.
enum class Sound : std::uint8_t { ScrewTaken, WrongTap, BoxFilled, PanelFall, BoxOpened, LevelCleared, Button };

// Maps the events of play to short sounds made by our own synthesis at start-up, and keeps the
// player's sound choices: on or off, and a volume in steps of ten percent. Without a device it
// plays through a null one, so the rules run the same with sound or without.
class SoundBoard {
public:
    static constexpr int SOUND_COUNT = 7;
    static constexpr int DEFAULT_VOLUME_PERCENT = 80;
    static constexpr int VOLUME_STEP_PERCENT = 10;
    // The names kept since the last look; older ones give way, so a run nobody inspects stays small.
    static constexpr std::size_t SOUNDS_PLAYED_LIMIT = 64;

    SoundBoard() = default;
    SoundBoard(const SoundBoard&) = delete;
    SoundBoard& operator=(const SoundBoard&) = delete;

    // Plays through `device` from now on (null: through none); it must outlive the board. The
    // sounds are synthesised here, at the device's rate, unless `prepare_device` already gave
    // them to it (off the game's thread: synthesis costs milliseconds a frame cannot spare).
    void use_device(engine::AudioDevice* device, bool prepared = false);
    static void prepare_device(engine::AudioDevice& device);

    // Records the sound's name and, while sound is on, starts it.
    void play(Sound sound);

    void set_enabled(bool enabled);
    bool enabled() const { return enabled_; }
    // Clamped to 0-100 and rounded to the nearest step.
    void set_volume_percent(int percent);
    int volume_percent() const { return volume_percent_; }

    // The names of the sounds asked for since the last clear, oldest first; recorded with sound
    // off and without a device too, so every event can be checked.
    const std::vector<std::string>& sounds_played() const { return sounds_played_; }
    void clear_sounds_played() { sounds_played_.clear(); }

    static const char* sound_name(Sound sound);
    // Each sound's clip, in the order of `Sound`, made for `sample_rate`.
    static std::vector<engine::SoundClip> make_clips(int sample_rate);

private:
    void apply_volume();

    engine::NullAudioDevice null_device_;
    engine::AudioDevice* device_ = &null_device_;
    bool enabled_ = true;
    int volume_percent_ = DEFAULT_VOLUME_PERCENT;
    std::vector<std::string> sounds_played_;
};

}  // namespace kelbix
