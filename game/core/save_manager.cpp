#include "game/core/save_manager.h"

#include <utility>
#include <vector>

#include "engine/io/file_system.h"
#include "engine/io/json_nesting.h"

namespace kelbix {

namespace {

// The same bound as engine::json_nesting_within, for a value already built: writing it out
// recurses once per level.
bool nesting_within(const nlohmann::ordered_json& data) {
    std::vector<std::pair<const nlohmann::ordered_json*, std::size_t>> pending{{&data, 1}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) continue;
        if (depth > engine::JSON_MAX_DEPTH) return false;
        for (const auto& child : *value) pending.emplace_back(&child, depth + 1);
    }
    return true;
}

}  // namespace

nlohmann::ordered_json SaveManager::load_json(const std::string& path) {
    const auto text = engine::FileSystem{}.read_text(path);
    // Too deep a document counts as no document: parsing it would recurse past the stack.
    if (!text || !engine::json_nesting_within(*text)) return nlohmann::ordered_json::object();
    auto data = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (!data.is_object()) return nlohmann::ordered_json::object();
    return data;
}

void SaveManager::save_json(const std::string& path, const nlohmann::ordered_json& data) {
    if (!nesting_within(data)) return;
    // Texts that are not UTF-8 are replaced rather than thrown on.
    const std::string text = data.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace);
    engine::FileSystem{}.write_atomic(path, text);
}

}  // namespace kelbix
