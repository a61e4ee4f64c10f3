// Rewrites the account file, or installs one of two pack archives in turn, in USER_DIR without
// end, for the crash tests to kill at any moment:
//   service_writer account USER_DIR
//   service_writer pack USER_DIR ARCHIVE_A ARCHIVE_B
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/file_system.h"
#include "game/main.h"

namespace {

// Tells the test that a whole file or pack exists: from here on every kill lands in a rewrite.
bool signal_ready() { return ::write(1, "w", 1) == 1; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    engine::FileSystem files;
    kelbix::Platform platform;
    platform.files = &files;
    platform.user_dir = argv[2];
    kelbix::Main game(platform);

    if (mode == "account" && argc == 3) {
        game.qw_email = "ann@example.com";
        game.qw_display_name = std::string(2000, 'a');
        game.qw_token = "token-0";
        game._save_qw_account();
        if (!signal_ready()) return 1;
        for (unsigned n = 1;; ++n) {
            game.qw_token = "token-" + std::to_string(n % 1000);
            game._save_qw_account();
        }
    }
    if (mode == "pack" && argc == 5) {
        std::vector<std::uint8_t> archives[2];
        for (int i = 0; i < 2; ++i) {
            const auto bytes = files.read_bytes(argv[3 + i]);
            if (!bytes) return 2;
            archives[i] = *bytes;
        }
        // Without deferred calls the install runs to its end inside the call.
        game._qw_install_pack_zip("sky", archives[0]);
        if (!signal_ready()) return 1;
        for (unsigned n = 1;; ++n) game._qw_install_pack_zip("sky", archives[n % 2]);
    }
    return 2;
}
