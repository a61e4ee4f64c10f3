// A downloaded pack archive, installed as the game installs one: the zip is kept, its entries are
// unpacked below the pack's folder, and the pack's pictures are listed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/io/file_system.h"
#include "game/main.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Whatever the archive holds, it writes nothing but its own copy and its own pack's folder: an
// entry that reached another place of the player's folder climbed out.
void check_confined(const std::string& root) {
    const fs::path pack = fs::path(root) / kelbix::Main::QW_DOWNLOADED_PACK_DIR / "fuzzpack";
    const fs::path archive = fs::path(root) / "downloads" / "fuzzpack.zip";
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_directory(ec)) continue;
        const fs::path path = it->path();
        const std::string name = path.filename().string();
        if (path.parent_path() == fs::path(root) && name.rfind("kelbix3d_", 0) == 0) continue;
        if (path == archive) continue;
        if (std::mismatch(pack.begin(), pack.end(), path.begin(), path.end()).first != pack.end()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelbix::testing::TempFolder folder("kelbix-fuzz-pack");
    const engine::FileSystem files;
    kelbix::Platform platform;
    platform.files = &files;
    platform.user_dir = folder.path();
    platform.threads = false;
    kelbix::Main game(platform);
    game._qw_install_pack_zip("fuzzpack", std::vector<std::uint8_t>(data, data + size));
    check_confined(folder.path());
    return 0;
}
