#include "game/core/save_manager.h"

#include "engine/io/file_system.h"
#include "engine/io/json_nesting.h"

namespace kelbix {

nlohmann::ordered_json SaveManager::load_json(const std::string& path) {
    const auto text = engine::FileSystem{}.read_text(path);
    // Too deep a document counts as no document: parsing it would recurse past the stack.
    if (!text || !engine::json_nesting_within(*text)) return nlohmann::ordered_json::object();
    auto data = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (!data.is_object()) return nlohmann::ordered_json::object();
    return data;
}

void SaveManager::save_json(const std::string& path, const nlohmann::ordered_json& data) {
    // Texts that are not UTF-8 are replaced rather than thrown on.
    const std::string text = data.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace);
    engine::FileSystem{}.write_atomic(path, text);
}

}  // namespace kelbix
