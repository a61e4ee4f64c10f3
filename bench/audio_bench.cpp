// The cost of sound: mixing one second of 48 kHz stereo output with several voices busy all the
// time (the audio thread's whole load), and synthesising the game's sounds at start-up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/audio/mixed_output.h"
#include "engine/audio/mixer.h"
#include "game/sound_board.h"

namespace {

constexpr int RATE = engine::MixedOutput::DEFAULT_SAMPLE_RATE;
// What SDL asks for per callback.
constexpr int CALLBACK_FRAMES = 512;

// One second of output per iteration, in callback-sized blocks, with `voices` sounds playing
// throughout: each clip is padded to last exactly the second, so none falls silent early and
// none is still playing when the next iteration starts its voices.
void BM_MixOneSecond(benchmark::State& state) {
    const auto voices = static_cast<int>(state.range(0));
    std::vector<engine::SoundClip> clips = kelbix::SoundBoard::make_clips(RATE);
    for (auto& clip : clips) clip.samples.resize(static_cast<std::size_t>(RATE), 0.25f);
    engine::Mixer mixer(voices);
    mixer.set_clips(std::move(clips));
    mixer.set_volume(0.8f);
    std::vector<std::int16_t> block(CALLBACK_FRAMES * engine::Mixer::CHANNELS);
    for (auto _ : state) {
        for (int v = 0; v < voices; ++v) mixer.play(v % mixer.clip_count(), 0.5f);
        for (int done = 0; done < RATE; done += CALLBACK_FRAMES) {
            mixer.mix(block.data(), CALLBACK_FRAMES);
            benchmark::DoNotOptimize(block.data());
        }
    }
    // Seconds of audio mixed per second of CPU: the real-time margin of the audio thread.
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(8)->Arg(engine::Mixer::DEFAULT_VOICES)->Unit(benchmark::kMicrosecond);

// The hand-over path as the audio callback runs it: requests taken from the queue, then mixed.
void BM_RenderOneSecondWithTaps(benchmark::State& state) {
    engine::MixedOutput out(RATE);
    out.load_clips(kelbix::SoundBoard::make_clips(RATE));
    out.set_volume(0.8f);
    std::vector<std::int16_t> block(CALLBACK_FRAMES * engine::Mixer::CHANNELS);
    for (auto _ : state) {
        for (int done = 0, tap = 0; done < RATE; done += CALLBACK_FRAMES, ++tap) {
            // Eight taps a second, each with its sound.
            if (tap % 12 == 0) out.play(tap % kelbix::SoundBoard::SOUND_COUNT, 0.5f);
            out.render(block.data(), CALLBACK_FRAMES);
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderOneSecondWithTaps)->Unit(benchmark::kMicrosecond);

// Every sound of the game, made once as at start-up.
void BM_SynthesiseAllSounds(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<engine::SoundClip> clips = kelbix::SoundBoard::make_clips(RATE);
        benchmark::DoNotOptimize(clips.data());
    }
}
BENCHMARK(BM_SynthesiseAllSounds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
