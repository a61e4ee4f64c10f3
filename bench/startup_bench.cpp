// Cold starts of the game in its window until the first frame is on the screen, against a window
// that only clears. Each start is a new process, timed from the spawn to its "first frame" line.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

constexpr int STARTS = 7;
constexpr int LINE_TIMEOUT_MS = 20000;

// Seconds from spawning `program` to its first line on standard output; negative on failure.
double seconds_to_first_line(const char* program) {
    int out[2];
    if (pipe(out) != 0) return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double seconds = -1.0;
    if (spawned == 0) {
        pollfd readable{out[0], POLLIN, 0};
        char c = 0;
        while (poll(&readable, 1, LINE_TIMEOUT_MS) > 0 && read(out[0], &c, 1) == 1) {
            if (c == '\n') {
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                break;
            }
        }
        if (seconds < 0.0) kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return seconds;
}

double median_start(const char* program) {
    std::vector<double> times;
    for (int i = 0; i < STARTS; ++i) {
        const double s = seconds_to_first_line(program);
        if (s < 0.0) return -1.0;
        times.push_back(s);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Goal: the game's median below 0.3 s at 540x960 on software GL.
void BM_FirstFrameAfterColdStart(benchmark::State& state) {
    // No display needed, and a player folder of its own so that every start is a first one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const kelbix::testing::TempFolder folder("kelbix-startup");
    if (folder.path().empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    setenv("KELBIX_EXIT_AFTER_FIRST_FRAME", "1", 1);
    double game = 0.0;
    double clear = 0.0;
    for (auto _ : state) {
        game = median_start(KELBIX_GAME_PATH);
        clear = median_start(KELBIX_CLEAR_WINDOW_PATH);
        if (game < 0.0 || clear < 0.0) {
            state.SkipWithError("a start did not reach its first frame");
            break;
        }
        state.SetIterationTime(game);
    }
    state.counters["game_s"] = game;
    state.counters["clear_window_s"] = clear;
    state.counters["game_per_clear_window"] = clear > 0.0 ? game / clear : 0.0;
}
BENCHMARK(BM_FirstFrameAfterColdStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
