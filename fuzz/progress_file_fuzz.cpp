// The progress file and the settings file as the game reads them at start-up: whatever a damaged
// disk, a hand edit or another build left in the player's folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/io/file_system.h"
#include "game/main.h"
#include "game/progress_file.h"
#include "game/settings.h"
#include "tests/support/temp_folder.h"

namespace {

// A text the parser accepts must come back unchanged through a write and a read, or a load
// followed by a save would slowly alter the player's progress.
void check_round_trip(std::string_view text) {
    const auto parsed = kelbix::ProgressFile::parse(text);
    if (!parsed) return;
    const auto again = kelbix::ProgressFile::parse(parsed->serialize());
    if (!again || !(*again == *parsed)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    check_round_trip(text);
    (void)kelbix::Settings::parse(text);

    // The same bytes as both files of a player folder, read by a game starting up.
    kelbix::testing::TempFolder folder("kelbix-fuzz-progress");
    const engine::FileSystem files;
    if (!files.write_atomic(folder.path() + "/" + kelbix::Main::SAVE_FILE_NAME, text) ||
        !files.write_atomic(folder.path() + "/" + kelbix::Settings::FILE_NAME, text))
        return 0;
    kelbix::Platform platform;
    platform.files = &files;
    platform.user_dir = folder.path();
    kelbix::Main game(platform);
    game._on_startup();
    game._save_progress();

    // What a game read and wrote back, the next start reads the same: progress never drifts from
    // one run to the next. (Pack ids are written from the packs found at start, not as read.)
    kelbix::Main next(platform);
    next._on_startup();
    if (next.current_level != game.current_level || next.money != game.money ||
        next.debt_balance != game.debt_balance || next.completed_level_ids != game.completed_level_ids ||
        next.discovered_image_paths != game.discovered_image_paths ||
        next.saved_gallery_paths != game.saved_gallery_paths || next.gallery_slots != game.gallery_slots)
        std::abort();
    return 0;
}
