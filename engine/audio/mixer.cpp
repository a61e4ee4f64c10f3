/*
 * Turns play requests into busy voice slots and sums those slots into output blocks. A slot whose
 * clip is -1 is free; add_voice() advances a busy one and reports when it is done, and mix() then
 * resets it. Volume and limiter act on the finished sum, not on single voices, and the 16-bit
 * mix() runs the float one block by block through block_.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// fading_ takes its size from voices_, so voices_ must stay declared before it. At least one voice
// exists even for a max_voices of 0, as stealing needs an element to pick.
Mixer::Mixer(int max_voices)
    : voices_(static_cast<std::size_t>(std::max(max_voices, 1))),
      fading_(voices_.size()),
      block_(static_cast<std::size_t>(BLOCK_FRAMES * CHANNELS)) {}

void Mixer::set_clips(std::vector<SoundClip> clips) {
    clips_ = std::move(clips);
    // Voices refer to clips by index, and add_voice() does not check it against the new list.
    for (Voice& v : voices_) v = Voice{};
    for (Voice& v : fading_) v = Voice{};
}

bool Mixer::play(int clip, float gain) {
    if (clip < 0 || clip >= clip_count()) return false;
    Voice* slot = nullptr;
    for (Voice& v : voices_)
        if (v.clip < 0) {
            slot = &v;
            break;
        }
    if (!slot) {
        slot = &*std::min_element(voices_.begin(), voices_.end(),
                                  [](const Voice& a, const Voice& b) { return a.started < b.started; });
        // The fade slot with the least left to play makes room for the stolen voice.
        Voice& fade = *std::min_element(fading_.begin(), fading_.end(), [](const Voice& a, const Voice& b) {
            // A free slot counts as -1 and so wins over a running fade.
            return (a.clip < 0 ? -1 : a.fade_left) < (b.clip < 0 ? -1 : b.fade_left);
        });
        // The copy keeps position and gain, so the fade carries on where the voice was.
        fade = *slot;
        fade.fade_left = STEAL_FADE_FRAMES;
    }
    slot->clip = clip;
    slot->position = 0;
    slot->gain = std::clamp(gain, 0.0f, 4.0f);
    slot->started = next_start_++;
    slot->fade_left = 0;
    return true;
}

void Mixer::set_volume(float volume) {
    target_volume_ = std::clamp(volume, 0.0f, 1.0f);
    // Over silence a step cannot be heard, and the next sound starts at the right level.
    const auto playing = [](const Voice& v) { return v.clip >= 0; };
    if (std::none_of(voices_.begin(), voices_.end(), playing) && std::none_of(fading_.begin(), fading_.end(), playing))
        volume_ = target_volume_;
}

int Mixer::active_voices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip >= 0; }));
}

float Mixer::limit(float x) {
    const float a = std::abs(x);
    if (a <= LIMITER_KNEE) return x;
    constexpr float ROOM = 1.0f - LIMITER_KNEE;
    // The curve leaves the knee with slope 1, so there is no kink: 1.0 gives 0.7 + 0.3 * tanh(1),
    // about 0.93.
    const float bent = LIMITER_KNEE + ROOM * std::tanh((a - LIMITER_KNEE) / ROOM);
    return std::copysign(bent, x);
}

bool Mixer::add_voice(Voice& v, float* out, int frames) const {
    const std::vector<float>& samples = clips_[static_cast<std::size_t>(v.clip)].samples;
    const std::size_t left = samples.size() - std::min(v.position, samples.size());
    auto n = static_cast<std::size_t>(frames);
    if (v.fade_left > 0) n = std::min(n, static_cast<std::size_t>(v.fade_left));
    n = std::min(n, left);
    const float* src = samples.data() + v.position;
    if (v.fade_left > 0) {
        const float step = 1.0f / static_cast<float>(STEAL_FADE_FRAMES);
        // Starting from fade_left lets a fade span blocks: after 64 of 96 frames the next call
        // resumes at a third of the gain.
        float g = v.gain * static_cast<float>(v.fade_left) * step;
        const float dg = v.gain * step;
        for (std::size_t i = 0; i < n; ++i, g -= dg) out[i * CHANNELS] += src[i] * g;
        v.fade_left -= static_cast<int>(n);
        v.position += n;
        return v.fade_left > 0 && n < left;
    }
    for (std::size_t i = 0; i < n; ++i) out[i * CHANNELS] += src[i] * v.gain;
    v.position += n;
    // A clip ending exactly on the block's last frame is done now, freeing its slot.
    return n < left;
}

void Mixer::mix(float* out, int frames) {
    if (frames <= 0) return;
    const auto count = static_cast<std::size_t>(frames);
    std::fill(out, out + count * CHANNELS, 0.0f);
    // Voices are mono: they are summed into the left channel, which is then copied across.
    for (Voice& v : voices_)
        if (v.clip >= 0 && !add_voice(v, out, frames)) v = Voice{};
    for (Voice& v : fading_)
        if (v.clip >= 0 && !add_voice(v, out, frames)) v = Voice{};
    const float step = 1.0f / static_cast<float>(VOLUME_GLIDE_FRAMES);
    for (std::size_t i = 0; i < count; ++i) {
        // The min and max land exactly on the target, which ends the glide; a change of 0.5 takes
        // 240 frames.
        if (volume_ != target_volume_)
            volume_ = volume_ < target_volume_ ? std::min(volume_ + step, target_volume_)
                                               : std::max(volume_ - step, target_volume_);
        const float s = limit(out[i * CHANNELS] * volume_);
        out[i * CHANNELS] = s;
        out[i * CHANNELS + 1] = s;
    }
}

void Mixer::mix(std::int16_t* out, int frames) {
    while (frames > 0) {
        // block_ holds no more than this: 1200 frames go as 512, 512 and 176.
        const int n = std::min(frames, BLOCK_FRAMES);
        mix(block_.data(), n);
        const auto samples = static_cast<std::size_t>(n * CHANNELS);
        for (std::size_t i = 0; i < samples; ++i) {
            const float s = std::clamp(block_[i], -1.0f, 1.0f) * 32767.0f;
            out[i] = static_cast<std::int16_t>(std::lrint(s));
        }
        out += samples;
        frames -= n;
    }
}

}  // namespace engine
