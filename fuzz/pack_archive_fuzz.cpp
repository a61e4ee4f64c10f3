// A downloaded pack archive, installed as the game installs one: the zip is kept, its entries are
// unpacked below the pack's folder, and the pack's pictures are listed. An input that does not
// start as a zip describes one, entries "name\ncontent" separated by "\n%%\n": the zip
// library itself is not instrumented, so random bytes seldom get past its checks, and this way
// hostile entry names and sizes do.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <zip.h>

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

constexpr std::string_view SEPARATOR = "\n%%\n";

// The archive the description stands for, made with the zip library; empty when it cannot be made.
std::vector<std::uint8_t> zip_of(std::string_view description, const std::string& scratch) {
    int error = 0;
    zip_t* archive = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return {};
    while (!description.empty()) {
        const std::size_t end = description.find(SEPARATOR);
        const std::string_view entry = description.substr(0, end);
        description.remove_prefix(end == std::string_view::npos ? description.size() : end + SEPARATOR.size());
        const std::size_t line = entry.find('\n');
        const std::string name(entry.substr(0, line));
        const std::string_view content = line == std::string_view::npos ? std::string_view() : entry.substr(line + 1);
        // The source is read when the archive is closed, from the description that outlives it.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (!source) continue;
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE) < 0)
            zip_source_free(source);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    const auto bytes = engine::FileSystem().read_bytes(scratch);
    std::error_code ec;
    fs::remove(scratch, ec);
    return bytes.value_or(std::vector<std::uint8_t>());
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
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::uint8_t> archive = input.rfind("PK", 0) == 0
                                                  ? std::vector<std::uint8_t>(data, data + size)
                                                  : zip_of(input, folder.path() + "/scratch.zip");
    game._qw_install_pack_zip("fuzzpack", archive);
    check_confined(folder.path());
    return 0;
}
