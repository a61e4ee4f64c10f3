// The rules without a display: generating levels, one move, and a whole level played through.
#include <benchmark/benchmark.h>

#include <chrono>

#include "apps/survey/simple_player.h"
#include "game/main.h"

namespace {

using kelbix::Main;

struct Game {
    kelbix::Platform platform;
    Main main{platform};
    Game() { main._on_startup(); }
};

void BM_GenerateLevel(benchmark::State& state) {
    Game g;
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        g.main._clear_board();
        g.main._generate_level(level);
        benchmark::DoNotOptimize(g.main.screws.data());
    }
    state.counters["panels"] = static_cast<double>(g.main.parts.size());
    state.counters["screws"] = static_cast<double>(g.main.screws.size());
}
BENCHMARK(BM_GenerateLevel)->Arg(1)->Arg(100)->Arg(200);

// Replays the moves of level 200 and times each tap alone: the level restart between runs is
// not counted.
void BM_OneMove(benchmark::State& state) {
    Game g;
    g.main._start_level(200, true);
    std::vector<int> sequence;
    while (!g.main.level_complete) {
        const int id = kelbix::next_playable_screw(g.main);
        if (id < 0) break;
        sequence.push_back(id);
        g.main._attempt_remove_screw(id);
    }
    std::size_t next = sequence.size();
    for (auto _ : state) {
        if (next == sequence.size()) {
            state.PauseTiming();
            g.main._start_level(200, true);
            next = 0;
            state.ResumeTiming();
        }
        g.main._attempt_remove_screw(sequence[next++]);
    }
}
BENCHMARK(BM_OneMove);

void BM_PlayLevel200(benchmark::State& state) {
    Game g;
    int moves = 0;
    for (auto _ : state) {
        g.main._start_level(200, true);
        moves = kelbix::play_simple(g.main).moves;
    }
    state.counters["moves"] = moves;
}
BENCHMARK(BM_PlayLevel200)->Unit(benchmark::kMillisecond);

}  // namespace
