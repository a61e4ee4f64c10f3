// kelbix-survey: plays every level with a simple strategy and tells which ones it clears.
#include <cstdio>

#include "apps/survey/simple_player.h"

// Runs the levels from 1 to max_level in turn on one game object, which has to be started up
// before the first level. Each level counts as either cleared or stuck, and the exit status is 0
// even when some are stuck.
int main() {
    kelbix::Platform platform;
    kelbix::Main game(platform);
    game._on_startup();
    int cleared = 0;
    int stuck = 0;
    std::printf("level panels screws moves boxes_opened result\n");
    for (int level = 1; level <= game.max_level; ++level) {
        game._start_level(level, true);
        const auto result = kelbix::play_simple(game);
        std::printf("%d %zu %zu %d %d %s\n", level, game.parts.size(), game.screws.size(), result.moves,
                    result.boxes_opened, result.cleared ? "cleared" : "stuck");
        (result.cleared ? cleared : stuck) += 1;
    }
    std::printf("summary: %d cleared, %d stuck of %d\n", cleared, stuck, game.max_level);
    return 0;
}
