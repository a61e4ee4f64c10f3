// The progress file in the user data folder.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "engine/io/file_system.h"
#include "game/main.h"

namespace kelbix {

namespace {

using List = ProgressFile::List;

int saturated_int(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// A key that does not hold a whole number counts as absent.
int whole_number_or(const ProgressFile& doc, const char* section, const char* key, int fallback) {
    const ProgressFile::Value* value = doc.get(section, key);
    if (!value) return fallback;
    const auto* n = std::get_if<std::int64_t>(value);
    return n ? saturated_int(*n) : fallback;
}

List list_or_empty(const ProgressFile& doc, const char* section, const char* key) {
    const ProgressFile::Value* value = doc.get(section, key);
    return value ? Main::_variant_to_array(*value) : List{};
}

// Pack ids and image paths are texts; a number among them stands as its decimal text.
std::vector<std::string> texts_of(const List& list) {
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const auto& element : list) {
        if (const auto* n = std::get_if<std::int64_t>(&element))
            out.push_back(std::to_string(*n));
        else
            out.push_back(std::get<std::string>(element));
    }
    return out;
}

List list_of(const std::vector<std::string>& texts) { return List(texts.begin(), texts.end()); }

}  // namespace

ProgressFile::List Main::_variant_to_array(const ProgressFile::Value& value) {
    if (const auto* list = std::get_if<List>(&value)) return *list;
    return {};
}

void Main::_load_progress() {
    save_path = engine::join_path(platform_.user_dir, SAVE_FILE_NAME);
    std::optional<ProgressFile> loaded;
    if (const engine::FileSystem* files = _player_files()) {
        if (const auto text = files->read_text(save_path)) {
            loaded = ProgressFile::parse(*text);
            // The next write replaces the file: keep a damaged one aside rather than lose it.
            if (!loaded) files->write_atomic(save_path + ".bad", *text);
        }
    }
    // A missing or damaged file reads as an empty one: every key takes its default.
    const ProgressFile doc = loaded ? std::move(*loaded) : ProgressFile{};

    current_level = whole_number_or(doc, "progress", "level", 1);
    money = whole_number_or(doc, "progress", "money", 0);
    debt_balance = whole_number_or(doc, "progress", "debt_balance", 0);
    saved_unlocked_pack_ids = texts_of(list_or_empty(doc, "content", "unlocked_pack_ids"));
    saved_active_pack_ids = texts_of(list_or_empty(doc, "content", "active_pack_ids"));
    _normalize_saved_pack_ids();
    discovered_image_paths = texts_of(list_or_empty(doc, "gallery", "discovered_image_paths"));
    saved_gallery_paths = texts_of(list_or_empty(doc, "gallery", "saved_gallery_paths"));
    completed_level_ids.clear();
    for (const auto& element : list_or_empty(doc, "progress", "completed_level_ids")) {
        if (const auto* n = std::get_if<std::int64_t>(&element))
            completed_level_ids.emplace_back(saturated_int(*n));
        else
            completed_level_ids.emplace_back(std::get<std::string>(element));
    }
    gallery_slots = whole_number_or(doc, "gallery", "gallery_slots", 3);
}

void Main::_save_progress(CloudUpload upload) { _save_progress_level(current_level, upload); }

void Main::_save_progress_level(int level_value, CloudUpload upload) {
    if (save_path.empty()) save_path = engine::join_path(platform_.user_dir, SAVE_FILE_NAME);
    List cleared;
    cleared.reserve(completed_level_ids.size());
    for (const auto& entry : completed_level_ids) {
        if (const auto* n = std::get_if<int>(&entry))
            cleared.emplace_back(std::int64_t{*n});
        else
            cleared.emplace_back(std::get<std::string>(entry));
    }

    ProgressFile doc;
    doc.set("progress", "level", std::int64_t{level_value});
    doc.set("progress", "money", std::int64_t{money});
    doc.set("progress", "debt_balance", std::int64_t{debt_balance});
    doc.set("progress", "completed_level_ids", std::move(cleared));
    doc.set("content", "unlocked_pack_ids", list_of(_current_unlocked_pack_ids()));
    doc.set("content", "active_pack_ids", list_of(_current_active_pack_ids()));
    doc.set("gallery", "discovered_image_paths", list_of(discovered_image_paths));
    doc.set("gallery", "saved_gallery_paths", list_of(saved_gallery_paths));
    doc.set("gallery", "gallery_slots", std::int64_t{gallery_slots});

    // A failed write is not reported and changes no state.
    if (const engine::FileSystem* files = _player_files()) {
        files->make_folders(platform_.user_dir);
        files->write_atomic(save_path, doc.serialize());
    }
    _after_progress_write(upload);
}

void Main::_after_progress_write(CloudUpload upload) {
    // Signed in and idle only: a write made while a request runs uploads nothing, and nothing
    // is retried; the next change or "Save Now" catches up.
    if (upload == CloudUpload::AfterChange && !qw_token.empty() && qw_pending_request.empty())
        _qw_upload_cloud_save();
}

}  // namespace kelbix
