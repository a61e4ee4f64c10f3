// Rewrites the progress file in USER_DIR without end, for the crash test to kill at any moment.
#include <unistd.h>

#include <string>

#include "engine/io/file_system.h"
#include "game/main.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    engine::FileSystem files;
    kelbix::Platform platform;
    platform.files = &files;
    platform.user_dir = argv[1];
    kelbix::Main game(platform);
    for (int level = 1; level <= 200; ++level) game.completed_level_ids.emplace_back(level);
    for (int i = 0; i < 50; ++i)
        game.discovered_image_paths.push_back("res://image_packs/default/picture_" + std::to_string(i) + ".png");
    game._save_progress();
    // Tells the test that a whole file exists: from here on every kill lands in a rewrite.
    if (::write(1, "w", 1) != 1) return 1;
    for (;;) {
        game.money = (game.money + 1) % 1000000;
        game._save_progress();
    }
}
