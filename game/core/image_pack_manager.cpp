/*
 * Lists the image files directly inside one folder. An entry's name first loses a companion
 * suffix, then has its extension tested in lower case, and is only then joined to the folder's
 * path, so an asset and its companions come out as one path.
 */
#include "game/core/image_pack_manager.h"

#include <algorithm>

#include "engine/io/file_system.h"

namespace kelbix {

namespace {

constexpr const char* IMAGE_EXTENSIONS[] = {"png", "jpg", "jpeg", "webp", "bmp", "svg"};
constexpr const char* COMPANION_SUFFIXES[] = {".import", ".remap"};

bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool ImagePackManager::is_image_file(const std::string& path) {
    // A dot in a folder name does no harm: "a.b/file" yields the extension "b/file", which matches
    // nothing.
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return std::any_of(std::begin(IMAGE_EXTENSIONS), std::end(IMAGE_EXTENSIONS),
                       [&](const char* known) { return ext == known; });
}

std::vector<std::string> ImagePackManager::collect_image_paths(const std::string& dir_path) {
    const engine::FileSystem files;
    std::vector<std::string> paths;
    for (const auto& entry : files.list_folder(dir_path)) {
        if (entry.is_folder) continue;
        std::string name = entry.name;
        // "a.png.import" becomes "a.png" before the extension test, which would otherwise see
        // "import" and drop it. At most one suffix is cut.
        for (const char* suffix : COMPANION_SUFFIXES) {
            if (ends_with(name, suffix)) {
                name.resize(name.size() - std::string(suffix).size());
                break;
            }
        }
        if (!is_image_file(name)) continue;
        const std::string path = engine::join_path(dir_path, name);
        // An asset and its companion give the same path; the list is still unsorted here, hence
        // the linear search.
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace kelbix
