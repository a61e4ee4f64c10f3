// Image content: the registry of image packs with their unlocked and active states, the
// background list built from it, and the gallery of discovered and saved images.
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/image/image_header.h"
#include "engine/io/file_system.h"
#include "engine/ui/button.h"
#include "game/core/gallery_slots.h"
#include "game/id_lists.h"
#include "game/main.h"

namespace kelbix {

namespace {

// Serves both as a pack id and as a folder name. It is already in the form _clean_pack_id returns,
// so plain comparisons with cleaned ids work.
constexpr const char* DEFAULT_PACK_ID = "default";
constexpr const char* PACKAGED_PACKS_FOLDER = "image_packs";

// compare() clamps the count to the text's length, so a text shorter than the prefix simply
// compares unequal.
bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& text, const std::string& suffix) {
    // The length check must come first: for a shorter text the unsigned subtraction would wrap and
    // compare() would throw std::out_of_range.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string ascii_lower(std::string text) {
    // Works on ASCII letters alone, independent of locale, so the bytes of multi-byte UTF-8
    // characters pass through unchanged.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool is_blank_or_control(char c) {
    // Plain char may be signed. Without the cast, bytes from 0x80 up could be negative and count
    // as blanks, which would trim non-ASCII letters off an id.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
}

// The name a listing entry stands for: a packaged asset may be listed only through its
// ".import" or ".remap" companion.
std::string without_companion_suffix(const std::string& name) {
    // At most one suffix is removed: "a.png.import" gives "a.png", and a name with neither suffix
    // comes back as it is.
    for (const char* suffix : {".import", ".remap"})
        if (ends_with(name, suffix)) return name.substr(0, name.size() - std::string(suffix).size());
    return name;
}

}  // namespace

// --- Pack ids ---

std::string Main::_clean_pack_id(const std::string& value) {
    // Trims blanks and control characters at both ends, lowers the case and turns inner spaces
    // into underscores. " Starter Pack One " becomes "starter_pack_one", then "starter-pack_one".
    // Blank input gives an empty id. Cleaning an already clean id changes nothing, so callers may
    // clean twice.
    std::size_t begin = 0;
    std::size_t end = value.size();
    while (begin < end && is_blank_or_control(value[begin])) ++begin;
    while (end > begin && is_blank_or_control(value[end - 1])) --end;
    std::string id = ascii_lower(value.substr(begin, end - begin));
    std::replace(id.begin(), id.end(), ' ', '_');
    // Index 7 is the separator right after the seven letters of "starter". Both spellings thus end
    // up as the hyphen form that _is_bundled_free_pack tests for.
    if (starts_with(id, "starter_")) id[7] = '-';
    return id;
}

// Decides by the id alone, not by the registry or the saved lists. It cleans its argument, so raw
// ids are accepted too.
bool Main::_is_bundled_free_pack(const std::string& pack_id) {
    const std::string id = _clean_pack_id(pack_id);
    return id == DEFAULT_PACK_ID || starts_with(id, "starter-") || starts_with(id, "free_");
}

// Splits the id at hyphens and underscores and capitalises each piece: "starter-pack_one" becomes
// "Starter Pack One". Doubled or trailing separators give empty pieces, which are skipped, so no
// extra spaces appear.
std::string Main::_title_from_pack_id(const std::string& pack_id) {
    std::string words = pack_id;
    std::replace(words.begin(), words.end(), '-', '_');
    std::string title;
    std::size_t start = 0;
    // start may equal the size, after a trailing separator or for an empty id. substr() still
    // accepts that position and returns an empty piece, and the next start lies past the end,
    // which stops the loop.
    while (start <= words.size()) {
        std::size_t stop = words.find('_', start);
        if (stop == std::string::npos) stop = words.size();
        std::string piece = words.substr(start, stop - start);
        if (!piece.empty()) {
            if (piece[0] >= 'a' && piece[0] <= 'z') piece[0] = static_cast<char>(piece[0] - 'a' + 'A');
            if (!title.empty()) title += ' ';
            title += piece;
        }
        start = stop + 1;
    }
    return title;
}

// Matches words anywhere inside the id, not just whole pieces, so "database_one" contains "data"
// and gets $1.99. For packs that count as free, _add_image_pack replaces this label with "Free".
std::string Main::_price_for_pack_id(const std::string& pack_id) {
    struct PriceRow {
        // Rows with fewer than four words are padded with nullptr, which the search loop skips.
        const char* words[4];
        const char* label;
    };
    // First matching row wins, so "mega_space" is a $4.99 pack.
    static constexpr PriceRow rows[] = {
        {{"legend", "premium", "mega", nullptr}, "$4.99"},
        {{"heavy", "data", "classic", "space"}, "$1.99"},
    };
    for (const auto& row : rows)
        for (const char* word : row.words)
            if (word && pack_id.find(word) != std::string::npos) return row.label;
    return "$0.99";
}

std::vector<std::string> Main::_normalize_pack_id_list(const std::vector<std::string>& source) {
    std::vector<std::string> out;
    // Lists come from files and answers of any length: repeats are found in one pass.
    std::unordered_set<std::string> seen;
    for (const auto& value : source) {
        std::string id = _clean_pack_id(value);
        // Repeats are judged on the cleaned id, so "Free Pack" and "free_pack" collapse into one
        // entry at the position of the first. insert() stores its own copy, so moving the id
        // afterwards is harmless.
        if (!id.empty() && seen.insert(id).second) out.push_back(std::move(id));
    }
    return out;
}

// The registry compares saved ids with pack ids by exact equality, and pack ids come from cleaned
// folder names. A saved id left uncleaned could therefore fail to match its pack.
void Main::_normalize_saved_pack_ids() {
    saved_unlocked_pack_ids = _normalize_pack_id_list(saved_unlocked_pack_ids);
    saved_active_pack_ids = _normalize_pack_id_list(saved_active_pack_ids);
}

// --- Registry ---

std::vector<std::string> Main::_collect_image_paths(const std::string& dir_path) const {
    std::vector<std::string> paths;
    if (!platform().files) return paths;
    for (const auto& entry : platform().files->list_folder(dir_path)) {
        // Skips hidden entries, and also "." and ".." should a listing contain them, which would
        // otherwise make the recursion endless.
        if (starts_with(entry.name, ".")) continue;
        if (entry.is_folder) {
            for (auto& path : _collect_image_paths(engine::join_path(dir_path, entry.name)))
                append_unique(paths, path);
            continue;
        }
        const std::string name = without_companion_suffix(entry.name);
        // Listed only when the decoder would take its kind from the name.
        if (!engine::image_kind_for_path(name)) continue;
        // An image listed both as itself and through a companion file yields the same path twice,
        // and one is kept.
        append_unique(paths, engine::join_path(dir_path, name));
    }
    // Sorting makes the result independent of the order in which the file system lists its
    // entries.
    std::sort(paths.begin(), paths.end());
    return paths;
}

void Main::_scan_background_images() {
    // Clearing the registry invalidates every ImagePack pointer and reference held from before the
    // scan. The saved pack lists must be loaded by now, since the states below are derived from
    // them.
    image_packs.clear();
    background_image_paths.clear();

    const std::string packaged = engine::join_path(platform().content_root, PACKAGED_PACKS_FOLDER);
    const std::string default_folder = engine::join_path(packaged, DEFAULT_PACK_ID);
    // Registered first and even when its folder yields no images, so the fallback in
    // _refresh_active_background_image_paths can find it.
    _add_image_pack(DEFAULT_PACK_ID, "Default Pack", "Free", default_folder, true,
                    _collect_image_paths(default_folder));

    if (platform().files) {
        for (const auto& entry : platform().files->list_folder(packaged)) {
            if (!entry.is_folder || starts_with(entry.name, ".") || entry.name == DEFAULT_PACK_ID) continue;
            const std::string id = _clean_pack_id(entry.name);
            const std::string folder = engine::join_path(packaged, entry.name);
            _add_image_pack(id, _title_from_pack_id(id), _price_for_pack_id(id), folder, false,
                            _collect_image_paths(folder));
        }
    }
    // Without a player folder there are no downloaded packs.
    if (const engine::FileSystem* files = _player_files()) {
        const std::string downloaded = engine::join_path(platform().user_dir, QW_DOWNLOADED_PACK_DIR);
        for (const auto& entry : files->list_folder(downloaded)) {
            if (!entry.is_folder || starts_with(entry.name, ".")) continue;
            const std::string id = _clean_pack_id(entry.name);
            const std::string folder = engine::join_path(downloaded, entry.name);
            // Passing true for an owned pack unlocks it and, while no active list is saved, also
            // makes it active. A pack absent from the unlocked list is still registered here, but
            // this argument does not unlock it.
            _add_image_pack(id, _title_from_pack_id(id), "Owned", folder,
                            contains(saved_unlocked_pack_ids, id), _collect_image_paths(folder));
            // Unlocked through the saved list, a downloaded pack is still one the player owns.
            if (ImagePack* pack = _get_pack(id); pack && !_is_bundled_free_pack(id)) pack->price_label = "Owned";
        }
    }

    // Runs after both folders are read, because the background list depends on the final states
    // and merged image paths.
    _refresh_active_background_image_paths();
}

void Main::_add_image_pack(const std::string& pack_id, const std::string& title,
                           const std::string& price_label, const std::string& folder,
                           bool default_unlocked, const std::vector<std::string>& paths) {
    const bool free = default_unlocked || _is_bundled_free_pack(pack_id);
    ImagePack* pack = _get_pack(pack_id);
    if (!pack) {
        ImagePack added;
        added.id = pack_id;
        added.title = title;
        added.folder = folder;
        added.price_label = free ? "Free" : price_label;
        added.image_paths = paths;
        added.unlocked = free || contains(saved_unlocked_pack_ids, pack_id);
        // push_back may move the whole vector, so pointers obtained earlier are no longer usable.
        // The new pack's address is taken afterwards.
        image_packs.push_back(std::move(added));
        pack = &image_packs.back();
    } else {
        // The same id can arrive twice, for instance packaged and then downloaded. The later title
        // and folder win, while the images of both are combined.
        if (!title.empty()) pack->title = title;
        if (!folder.empty()) pack->folder = folder;
        pack->price_label = free ? "Free" : price_label;
        for (const auto& path : paths) append_unique(pack->image_paths, path);
        std::sort(pack->image_paths.begin(), pack->image_paths.end());
        // A merge can unlock a pack but never lock it again.
        pack->unlocked = pack->unlocked || free || contains(saved_unlocked_pack_ids, pack_id);
    }
    // An empty active list is read as no choice made, and free packs start active. Once the list
    // has entries it is followed exactly, so even the default pack stays inactive when its id is
    // missing.
    if (saved_active_pack_ids.empty())
        pack->active = pack->unlocked && (pack->id == DEFAULT_PACK_ID || free);
    else
        pack->active = pack->unlocked && contains(saved_active_pack_ids, pack->id);
}

void Main::_refresh_active_background_image_paths() {
    background_image_paths.clear();
    for (const auto& pack : image_packs) {
        if (!pack.unlocked || !pack.active) continue;
        for (const auto& path : pack.image_paths) append_unique(background_image_paths, path);
    }
    std::sort(background_image_paths.begin(), background_image_paths.end());
    if (!background_image_paths.empty()) return;
    // Nothing to show from the active packs (say an owned pack not downloaded yet): the
    // default pack stands in, without touching the saved lists.
    if (ImagePack* fallback = _get_pack(DEFAULT_PACK_ID)) {
        // These flags stay set in the registry, so the default pack then counts as active. If a
        // player switches it off while the other active packs have no images, it comes straight
        // back on here.
        fallback->unlocked = true;
        fallback->active = true;
        for (const auto& path : fallback->image_paths) background_image_paths.push_back(path);
        std::sort(background_image_paths.begin(), background_image_paths.end());
    }
}

// Expects a cleaned id. The pointer refers into image_packs and holds until that vector grows or
// is cleared. Returns null for an unknown id.
ImagePack* Main::_get_pack(const std::string& pack_id) {
    for (auto& pack : image_packs)
        if (pack.id == pack_id) return &pack;
    return nullptr;
}

const ImagePack* Main::_get_pack(const std::string& pack_id) const {
    for (const auto& pack : image_packs)
        if (pack.id == pack_id) return &pack;
    return nullptr;
}

int Main::_active_unlocked_pack_count() const {
    return static_cast<int>(std::count_if(image_packs.begin(), image_packs.end(),
                                          [](const ImagePack& p) { return p.unlocked && p.active; }));
}

// Reports the registry, in its order, rather than the saved list: a saved id without a registered
// pack does not appear.
std::vector<std::string> Main::_current_unlocked_pack_ids() const {
    std::vector<std::string> ids;
    for (const auto& pack : image_packs)
        if (pack.unlocked) ids.push_back(pack.id);
    return ids;
}

std::vector<std::string> Main::_current_active_pack_ids() const {
    std::vector<std::string> ids;
    for (const auto& pack : image_packs)
        if (pack.active) ids.push_back(pack.id);
    return ids;
}

// --- Unlocking and toggling ---

bool Main::_purchase_pack(ImagePack& pack) {
    // The message doubles as the decision: while it stays null there is no direct unlock, and the
    // pack goes to _qw_purchase_pack. The result is true when the pack was unlocked here.
    const char* message = nullptr;
    if (_is_bundled_free_pack(pack.id)) {
        message = "Activated %s.";
    } else {
        // Signed out, a pack packaged with the game unlocks without payment.
        const std::string packaged_root =
            engine::join_path(engine::join_path(platform().content_root, PACKAGED_PACKS_FOLDER), "");
        const bool packaged = starts_with(pack.folder, packaged_root);
        if (qw_token.empty() && packaged) message = "Unlocked %s.";
    }
    if (!message) {
        // A copy keeps the id valid even if image_packs is rebuilt during the call, which a
        // reference to pack.id would not survive.
        const std::string id = pack.id;
        _qw_purchase_pack(id);
        return false;
    }
    const std::string title = pack.title;
    // Both flags must be set before the refresh, which skips packs that are locked or inactive.
    pack.unlocked = true;
    _apply_pack_active_state(pack, pack.id, true);
    _refresh_active_background_image_paths();
    _apply_level_background(current_level);
    _save_progress();
    _show_message(format_text(message, title.c_str()), 1.4);
    return true;
}

// A new unlock is written to both saved lists and is active at once. Otherwise the state is
// derived from the saved active list, with bundled free packs standing in while that list is
// empty.
void Main::_apply_pack_active_state(ImagePack& pack, const std::string& pack_id, bool newly_unlocked) {
    if (newly_unlocked) {
        append_unique(saved_unlocked_pack_ids, pack_id);
        append_unique(saved_active_pack_ids, pack_id);
        pack.active = true;
    } else if (saved_active_pack_ids.empty()) {
        pack.active = pack.unlocked && _is_bundled_free_pack(pack_id);
    } else {
        pack.active = contains(saved_active_pack_ids, pack_id);
    }
}

void Main::_on_toggle_pack_pressed(const std::string& pack_id) {
    ImagePack* pack = _get_pack(pack_id);
    if (!pack || !pack->unlocked) return;
    // The count includes this pack, so 1 means it is the last active one. With two active the
    // count is 2 and switching off is allowed. Switching on is never refused here.
    if (pack->active && _active_unlocked_pack_count() <= 1) {
        _show_message("Keep at least one pack active.", 1.4);
        return;
    }
    pack->active = !pack->active;
    _refresh_active_background_image_paths();
    _apply_level_background(current_level);
    _save_progress();
    _show_packs_menu();
}

// --- Gallery ---

void Main::_mark_current_image_discovered() {
    if (current_level_image_path.empty()) return;
    // Changes the list in memory without saving, and viewing the same image again adds nothing.
    append_unique(discovered_image_paths, current_level_image_path);
}

void Main::_on_view_current_image_pressed() {
    if (current_level_image_path.empty()) {
        _show_message("No level image to view.", 1.3);
        return;
    }
    _show_image_preview(current_level_image_path);
}

void Main::_on_save_current_image_pressed() {
    if (current_level_image_path.empty()) {
        _show_message("No level image to save.", 1.3);
        return;
    }
    // Discovered even when the save below is refused.
    _mark_current_image_discovered();
    if (contains(saved_gallery_paths, current_level_image_path)) {
        _show_message("Already saved in gallery.", 1.3);
        return;
    }
    // With 10 slots, the tenth image is accepted at a count of 9 and the next is refused at 10.
    // Using >= also refuses when the count is already above the limit.
    if (static_cast<int>(saved_gallery_paths.size()) >= gallery_slots) {
        _show_message("Gallery full. Open Gallery to unlock more slots.", 2.0);
        return;
    }
    saved_gallery_paths.push_back(current_level_image_path);
    _save_progress();
    // Follows the insertion so that the button shows the new count and turns disabled for this
    // image.
    _update_save_image_button();
    _show_message("Image saved to gallery.", 1.5);
}

void Main::_update_view_image_button() {
    if (view_image_button) view_image_button->set_disabled(current_level_image_path.empty());
}

void Main::_update_save_image_button() {
    // Comes before the null check, so the view button is updated even when there is no save
    // button.
    _update_view_image_button();
    if (!save_image_button) return;
    const int saved = static_cast<int>(saved_gallery_paths.size());
    if (current_level_image_path.empty()) {
        save_image_button->set_text("No Image");
        save_image_button->set_disabled(true);
    } else if (contains(saved_gallery_paths, current_level_image_path)) {
        save_image_button->set_text(format_text("Saved (%d/%d)", saved, gallery_slots));
        save_image_button->set_disabled(true);
    } else {
        // A full gallery keeps the button enabled; the press explains.
        save_image_button->set_text(format_text("Save Image (%d/%d)", saved, gallery_slots));
        save_image_button->set_disabled(false);
    }
}

void Main::_on_buy_gallery_slots(int amount) {
    gallery_slots = add_gallery_slots(gallery_slots, amount);
    _save_progress();
    _show_gallery_menu();
    // Shows the requested amount, while the new total is whatever add_gallery_slots returned.
    _show_message(format_text("Gallery expanded by %d slot(s).", amount), 1.4);
}

void Main::_on_buy_gallery_unlimited() {
    gallery_slots = UNLIMITED_GALLERY_SLOTS;
    _save_progress();
    _show_gallery_menu();
    _show_message("Unlimited gallery unlocked.", 1.4);
}

void Main::_on_remove_gallery_image(const std::string& path) {
    // std::remove shifts the kept paths forward and erase cuts off the rest. The argument must not
    // refer to an element of this list, since its value could change during the shifting. A path
    // that is not in the list leaves it unchanged.
    saved_gallery_paths.erase(std::remove(saved_gallery_paths.begin(), saved_gallery_paths.end(), path),
                              saved_gallery_paths.end());
    _save_progress();
    _show_gallery_menu();
}

}  // namespace kelbix
