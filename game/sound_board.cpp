#include "game/sound_board.h"

#include <algorithm>

#include "engine/audio/clip_builder.h"

namespace kelbix {

namespace {

using engine::ClipBuilder;
using engine::Envelope;
using engine::Wave;

// Each clip is made to a peak of 1; these gains set the sounds against each other, leaving
// headroom for a few to overlap before the mixer's limiter has to bend anything.
struct SoundInfo {
    const char* name;
    float gain;
};

constexpr SoundInfo SOUNDS[SoundBoard::SOUND_COUNT] = {
    {"screw_taken", 0.5f}, {"wrong_tap", 0.45f},     {"box_filled", 0.42f}, {"panel_fall", 0.5f},
    {"box_opened", 0.45f}, {"level_cleared", 0.5f}, {"button", 0.3f},
};

// A knock on wood: a short bright noise burst over a fast-decaying low-mid tone.
void wooden_click(ClipBuilder& b, double start, double pitch_hz, double gain) {
    b.noise(start, 0.012, gain, {0.0005, 0.003}, 6000.0, 900.0);
    b.tone(Wave::Sine, pitch_hz, pitch_hz * 0.86, start, 0.05, gain * 0.7, {0.0008, 0.012});
}

// A bell-like strike: the fundamental and a faster-fading inharmonic partial.
void chime(ClipBuilder& b, double start, double hz, double length, double gain) {
    b.tone(Wave::Sine, hz, hz, start, length, gain, {0.002, length * 0.35});
    b.tone(Wave::Sine, hz * 2.76, hz * 2.76, start, length * 0.5, gain * 0.3, {0.001, length * 0.1});
}

engine::SoundClip make_clip(Sound sound, int rate) {
    switch (sound) {
        case Sound::ScrewTaken: {
            ClipBuilder b(rate, 0.16, 11);
            wooden_click(b, 0.0, 950.0, 1.0);
            // The screw spinning out: a short rising glide.
            b.tone(Wave::Triangle, 520.0, 1040.0, 0.015, 0.13, 0.22, {0.01, 0.05});
            return b.normalize(1.0).take();
        }
        case Sound::WrongTap: {
            // A dull, slightly sour bonk: two detuned low triangles that fall in pitch.
            ClipBuilder b(rate, 0.24, 23);
            b.tone(Wave::Triangle, 200.0, 150.0, 0.0, 0.22, 0.7, {0.003, 0.07});
            b.tone(Wave::Triangle, 213.0, 158.0, 0.0, 0.22, 0.5, {0.003, 0.07});
            b.noise(0.0, 0.02, 0.3, {0.001, 0.006}, 1500.0, 100.0);
            return b.normalize(1.0).take();
        }
        case Sound::BoxFilled: {
            ClipBuilder b(rate, 0.75, 37);
            chime(b, 0.0, 1046.5, 0.7, 0.6);
            chime(b, 0.06, 1568.0, 0.68, 0.45);
            return b.normalize(1.0).take();
        }
        case Sound::PanelFall: {
            // Air moving past the falling panel, and the low thud of its wood.
            ClipBuilder b(rate, 0.46, 41);
            b.noise(0.0, 0.44, 0.8, {0.03, 0.12}, 900.0, 60.0);
            b.tone(Wave::Sine, 140.0, 55.0, 0.0, 0.3, 0.6, {0.004, 0.09});
            wooden_click(b, 0.0, 420.0, 0.35);
            return b.normalize(1.0).take();
        }
        case Sound::BoxOpened: {
            // A latch's clack, then two rising notes.
            ClipBuilder b(rate, 0.4, 53);
            b.noise(0.0, 0.01, 0.7, {0.0005, 0.003}, 6000.0, 1200.0);
            b.tone(Wave::Triangle, 659.25, 659.25, 0.02, 0.16, 0.5, {0.004, 0.07});
            b.tone(Wave::Triangle, 987.77, 987.77, 0.1, 0.3, 0.5, {0.004, 0.1});
            return b.normalize(1.0).take();
        }
        case Sound::LevelCleared: {
            // An arpeggio up the major chord, each note ringing on under the next.
            // The top note rings longest and has faded to a few percent by the end.
            constexpr double LENGTH = 1.4;
            ClipBuilder b(rate, LENGTH, 67);
            constexpr double NOTES[] = {523.25, 659.25, 783.99, 1046.5};
            for (int i = 0; i < 4; ++i) {
                const double start = 0.09 * i;
                const double decay = i == 3 ? 0.28 : 0.2;
                b.tone(Wave::Sine, NOTES[i], NOTES[i], start, LENGTH - start, 0.5, {0.004, decay});
                b.tone(Wave::Triangle, NOTES[i], NOTES[i], start, LENGTH - start, 0.2, {0.004, decay * 0.6});
            }
            return b.normalize(1.0).take();
        }
        case Sound::Button: {
            ClipBuilder b(rate, 0.06, 79);
            b.noise(0.0, 0.006, 0.6, {0.0003, 0.002}, 8000.0, 2000.0);
            b.tone(Wave::Sine, 1800.0, 1500.0, 0.0, 0.04, 0.4, {0.001, 0.008});
            return b.normalize(1.0).take();
        }
    }
    return {};
}

}  // namespace

void SoundBoard::use_device(engine::AudioDevice* device, bool prepared) {
    device_ = device ? device : &null_device_;
    if (device && !prepared) prepare_device(*device);
    apply_volume();
}

void SoundBoard::prepare_device(engine::AudioDevice& device) { device.load_clips(make_clips(device.sample_rate())); }

void SoundBoard::play(Sound sound) {
    if (sounds_played_.size() >= SOUNDS_PLAYED_LIMIT) sounds_played_.erase(sounds_played_.begin());
    sounds_played_.emplace_back(sound_name(sound));
    if (enabled_) device_->play(static_cast<int>(sound), SOUNDS[static_cast<int>(sound)].gain);
}

void SoundBoard::set_enabled(bool enabled) {
    enabled_ = enabled;
    apply_volume();
}

void SoundBoard::set_volume_percent(int percent) {
    const int clamped = std::clamp(percent, 0, 100);
    volume_percent_ = (clamped + VOLUME_STEP_PERCENT / 2) / VOLUME_STEP_PERCENT * VOLUME_STEP_PERCENT;
    apply_volume();
}

void SoundBoard::apply_volume() {
    // Off silences what is still playing as well as what comes.
    device_->set_volume(enabled_ ? static_cast<float>(volume_percent_) / 100.0f : 0.0f);
}

const char* SoundBoard::sound_name(Sound sound) { return SOUNDS[static_cast<int>(sound)].name; }

std::vector<engine::SoundClip> SoundBoard::make_clips(int sample_rate) {
    std::vector<engine::SoundClip> clips;
    clips.reserve(SOUND_COUNT);
    for (int i = 0; i < SOUND_COUNT; ++i) clips.push_back(make_clip(static_cast<Sound>(i), sample_rate));
    return clips;
}

}  // namespace kelbix
