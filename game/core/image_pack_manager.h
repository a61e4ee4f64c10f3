#pragma once

#include <string>
#include <vector>

namespace kelbix {

// A simpler, stateless image scan of one folder, without descending into subfolders and without
// skipping hidden names. The controller keeps its own registry and does not use this.
class ImagePackManager {
public:
    // True when the extension, in lower case, is png, jpg, jpeg, webp, bmp or svg.
    static bool is_image_file(const std::string& path);
    // Image paths of the folder's files (a ".import" or ".remap" companion stands for its
    // asset), each once, sorted by character codes; empty when the folder cannot be opened.
    static std::vector<std::string> collect_image_paths(const std::string& dir_path);
};

}  // namespace kelbix
