#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace kelbix {

// Loads and saves JSON documents; keeps no state of its own.
class SaveManager {
public:
    // An empty object when the file is missing or unreadable, or does not hold a JSON object, or
    // nests deeper than engine::JSON_MAX_DEPTH.
    static nlohmann::ordered_json load_json(const std::string& path);
    // Written with one tab per nesting level; a file that cannot be written is left as it was.
    static void save_json(const std::string& path, const nlohmann::ordered_json& data);
};

}  // namespace kelbix
