// The progress file in the user data folder.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/io/file_system.h"
#include "game/core/gallery_slots.h"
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

struct KnownKey {
    const char* section;
    const char* key;
    bool list;  // else a whole number
};
constexpr KnownKey KNOWN_KEYS[] = {
    {"progress", "level", false},
    {"progress", "money", false},
    {"progress", "debt_balance", false},
    {"progress", "completed_level_ids", true},
    {"content", "unlocked_pack_ids", true},
    {"content", "active_pack_ids", true},
    {"gallery", "discovered_image_paths", true},
    {"gallery", "saved_gallery_paths", true},
    {"gallery", "gallery_slots", false},
};

bool within_int(std::int64_t n) { return n >= INT_MIN && n <= INT_MAX; }

// True when reading the file would drop or alter a value it holds, so the rewrite that follows
// would lose it: a section or key the game does not read, a key of the wrong kind, a number the
// game cannot hold, a key given twice. Keys that are absent lose nothing.
bool loses_values(const ProgressFile& doc) {
    if (doc.repeated_keys() > 0) return true;
    for (const auto& section : doc.sections()) {
        bool known_section = false;
        for (const auto& k : KNOWN_KEYS) known_section = known_section || section.name == k.section;
        if (!known_section) return true;  // even without keys it tells of a damaged header
        for (const auto& entry : section.entries) {
            const KnownKey* known = nullptr;
            for (const auto& k : KNOWN_KEYS)
                if (section.name == k.section && entry.key == k.key) known = &k;
            if (!known) return true;
            if (!known->list) {
                const auto* n = std::get_if<std::int64_t>(&entry.value);
                if (!n || !within_int(*n)) return true;
                continue;
            }
            const auto* list = std::get_if<List>(&entry.value);
            if (!list) return true;
            if (entry.key == std::string_view("completed_level_ids")) {
                for (const auto& element : *list)
                    if (const auto* n = std::get_if<std::int64_t>(&element); n && !within_int(*n)) return true;
            }
        }
    }
    return false;
}

constexpr int KEPT_DAMAGED_COPIES = 5;

// Damaged files are kept beside the file as "<name>.bad", then "<name>.bad.2", "<name>.bad.3",
// ...: the highest number is the newest. Returns 0 for other names.
std::uint64_t damaged_copy_number(std::string_view entry, const std::string& name) {
    const std::string first = name + ".bad";
    if (entry == first) return 1;
    if (entry.size() <= first.size() + 1 || entry.substr(0, first.size() + 1) != first + ".") return 0;
    const std::string_view digits = entry.substr(first.size() + 1);
    // Spelled as the game spells them: no leading zero, and short enough never to wrap.
    if (digits.size() > 18 || digits.front() == '0') return 0;
    std::uint64_t n = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return ec == std::errc() && ptr == digits.data() + digits.size() && n >= 2 ? n : 0;
}

std::string damaged_copy_name(const std::string& name, std::uint64_t n) {
    return n == 1 ? name + ".bad" : name + ".bad." + std::to_string(n);
}

// Keeps `text` as the newest damaged copy, unless the newest already holds it (a folder where
// the rewrite fails meets the same file at every start), and drops the oldest beyond the kept few.
// False when no copy holds it: the damaged file is then its only copy.
bool keep_damaged_copy(const engine::FileSystem& files, const std::string& folder, const std::string& name,
                       const std::string& text) {
    std::vector<std::uint64_t> numbers;
    for (const auto& entry : files.list_folder(folder))
        if (const std::uint64_t n = damaged_copy_number(entry.name, name); n > 0 && !entry.is_folder)
            numbers.push_back(n);
    std::sort(numbers.begin(), numbers.end());
    const std::uint64_t newest = numbers.empty() ? 0 : numbers.back();
    if (newest > 0 && files.read_text(engine::join_path(folder, damaged_copy_name(name, newest))) == text) return true;
    const std::uint64_t next = newest + 1;
    if (!files.write_atomic(engine::join_path(folder, damaged_copy_name(name, next)), text)) return false;
    for (const std::uint64_t n : numbers)
        if (n + KEPT_DAMAGED_COPIES <= next) files.remove(engine::join_path(folder, damaged_copy_name(name, n)));
    return true;
}

constexpr const char* UNSAVED_PROGRESS_MESSAGE = "Progress file damaged and not backed up: progress is not saved.";

}  // namespace

ProgressFile::List Main::_variant_to_array(const ProgressFile::Value& value) {
    if (const auto* list = std::get_if<List>(&value)) return *list;
    return {};
}

void Main::_load_progress() {
    save_path = engine::join_path(platform_.user_dir, SAVE_FILE_NAME);
    std::optional<ProgressFile> loaded;
    progress_writes_held = false;
    if (const engine::FileSystem* files = _player_files()) {
        if (const auto text = files->read_text(save_path)) {
            loaded = ProgressFile::parse(*text);
            // The next write replaces the file: keep a damaged one aside rather than lose what
            // this reading cannot take. Where no copy can be made, no write replaces it.
            if ((!loaded || loses_values(*loaded)) &&
                !keep_damaged_copy(*files, platform_.user_dir, SAVE_FILE_NAME, *text)) {
                progress_writes_held = true;
                _show_message(UNSAVED_PROGRESS_MESSAGE, 2.4);
            }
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
    // Any whole number is a slot count: one of 0 or less makes the gallery full.
    gallery_slots = whole_number_or(doc, "gallery", "gallery_slots", STARTING_GALLERY_SLOTS);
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
    if (progress_writes_held) {
        // Said again at each write, which replaces the message of the moment: else the first
        // level start's own message would hide it.
        _show_message(UNSAVED_PROGRESS_MESSAGE, 2.4);
    } else if (const engine::FileSystem* files = _player_files()) {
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
