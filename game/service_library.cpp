// The account's library, the store, pack downloads and the cloud save.
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/app/deferred_calls.h"
#include "engine/io/file_system.h"
#include "engine/os/os_services.h"
#include "game/id_lists.h"
#include "game/main.h"
#include "game/service_text.h"

namespace kelbix {

namespace {

using nlohmann::ordered_json;

// Beside server_packs/ in the player's folder; each pack's archive stays there after unpacking.
constexpr const char* PACK_ARCHIVE_DIR = "downloads";

// An archive beyond these is refused whole: a pack is a few hundred pictures, never gigabytes.
constexpr zip_int64_t MAX_ARCHIVE_ENTRIES = 4096;
constexpr zip_uint64_t MAX_ARCHIVE_BYTES = zip_uint64_t{512} * 1024 * 1024;

// A slug names a folder and a file: nothing that could climb out of server_packs/ or downloads/.
bool usable_slug(const std::string& slug) {
    return !slug.empty() && slug.find('/') == std::string::npos && slug.find('\\') == std::string::npos &&
           slug.find("..") == std::string::npos;
}

// An entry is written below the pack's folder only when its name cannot lead anywhere else:
// no folder entries, no "..", no absolute or drive paths, no backslashes that another system
// would read as separators.
bool extractable_entry(const std::string& name) {
    if (name.empty() || name.back() == '/' || name.front() == '/') return false;
    if (name.find("..") != std::string::npos || name.find('\\') != std::string::npos) return false;
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return !drive;
}

const ordered_json* member(const ordered_json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A member that is present counts as a list only when it is one.
ordered_json list_member(const ordered_json& object, const char* key) {
    const ordered_json* value = member(object, key);
    return value ? Main::_variant_to_array(*value) : ordered_json::array();
}

int saturated_int(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// A number cut to a whole one (a text holding a whole number counts too); nullopt otherwise.
std::optional<int> whole_number(const ordered_json* value) {
    if (!value) return std::nullopt;
    if (value->is_number_integer()) {
        const auto n = value->is_number_unsigned() ? static_cast<double>(value->get<std::uint64_t>())
                                                   : static_cast<double>(value->get<std::int64_t>());
        return saturated_int(n);
    }
    if (value->is_number()) return saturated_int(value->get<double>());
    if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        long long n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (error == std::errc() && end == text.data() + text.size() && !text.empty())
            return saturated_int(static_cast<double>(n));
    }
    return std::nullopt;
}

// Texts of a list; a number stands as its text, anything else is no pack id or image path.
std::vector<std::string> texts_of(const ordered_json& list) {
    std::vector<std::string> out;
    for (const auto& element : list) {
        if (element.is_string())
            out.push_back(element.get<std::string>());
        else if (element.is_number())
            out.push_back(json_compact(element));
    }
    return out;
}

std::vector<LevelEntry> levels_of(const ordered_json& list) {
    std::vector<LevelEntry> out;
    for (const auto& element : list) {
        if (const auto n = element.is_number() ? whole_number(&element) : std::nullopt)
            out.emplace_back(*n);
        else if (element.is_string())
            out.emplace_back(element.get<std::string>());
    }
    return out;
}

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

// Reads one entry and checks that it holds exactly `size` bytes: one byte past the end is asked
// for, so an entry whose header understates it is caught before anything is kept. `out` (may be
// null) receives the bytes.
bool read_entry(zip_t* archive, zip_uint64_t index, zip_uint64_t size, std::vector<std::uint8_t>* out) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) return false;
    constexpr zip_uint64_t CHUNK = 64 * 1024;
    std::vector<std::uint8_t> scratch(CHUNK);
    if (out) out->resize(static_cast<std::size_t>(size));
    zip_uint64_t total = 0;
    bool ok = true;
    for (;;) {
        std::uint8_t* at = scratch.data();
        zip_uint64_t want = CHUNK;
        if (out && total < size) {
            at = out->data() + total;
            want = std::min(CHUNK, size - total);
        }
        const zip_int64_t got = zip_fread(file, at, want);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        total += static_cast<zip_uint64_t>(got);
        if (total > size) {
            ok = false;
            break;
        }
    }
    if (zip_fclose(file) != 0) ok = false;
    return ok && total == size;
}

struct EntryPlan {
    zip_uint64_t index = 0;
    std::string name;
    zip_uint64_t size = 0;
};

// The entries to write, in archive order; nullopt when the archive is damaged or over the caps.
// Every kept entry is read through once here, so a lie found while reading refuses the archive
// before any file is written.
std::optional<std::vector<EntryPlan>> plan_extraction(zip_t* archive) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > MAX_ARCHIVE_ENTRIES) return std::nullopt;
    std::vector<EntryPlan> plan;
    zip_uint64_t declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0) return std::nullopt;
        if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE) || !stat.name) return std::nullopt;
        std::string name = stat.name;
        if (!extractable_entry(name)) continue;
        if (stat.size > MAX_ARCHIVE_BYTES - declared) return std::nullopt;
        declared += stat.size;
        plan.push_back({index, std::move(name), stat.size});
    }
    for (const EntryPlan& entry : plan)
        if (!read_entry(archive, entry.index, entry.size, nullptr)) return std::nullopt;
    return plan;
}

// Writes the archive, then every safe entry below the pack's folder. Runs on a worker and
// touches nothing but files; gives the player's notice when it failed, "" when the pack is in place.
std::string unpack_pack_archive(const engine::FileSystem& files, const std::string& archive_dir,
                                const std::string& pack_folder, const std::string& archive_path,
                                const std::vector<std::uint8_t>& bytes) {
    if (!files.make_folders(archive_dir) || !files.make_folders(pack_folder) ||
        !files.write_atomic(archive_path, bytes.data(), bytes.size()))
        return "Could not save pack zip.";

    int open_error = 0;
    const ZipArchive archive(zip_open(archive_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &open_error));
    const auto plan = archive ? plan_extraction(archive.get()) : std::nullopt;
    if (!plan) return "Could not open downloaded pack.";
    std::vector<std::uint8_t> data;
    for (const EntryPlan& entry : *plan) {
        const std::string target = engine::join_path(pack_folder, entry.name);
        const std::string parent = target.substr(0, target.rfind('/'));
        // An entry that cannot be read again or written is skipped without a message.
        if (!read_entry(archive.get(), entry.index, entry.size, &data) || !files.make_folders(parent)) continue;
        files.write_atomic(target, data.data(), data.size());
    }
    return std::string();
}

}  // namespace

// --- Library and catalog ---

void Main::_qw_sync_library() {
    if (qw_token.empty()) {
        _show_message("Log in first to sync owned packs.", 1.8);
        return;
    }
    _qw_request("/me/library", engine::HttpMethod::Get, ordered_json::object(), "library");
}

void Main::_qw_apply_library(const ordered_json& answer) {
    bool changed = false;
    for (const auto& item : list_member(answer, "owned_packs")) {
        if (!item.is_object() || !json_member_flag(item, "owned", false) ||
            !json_member_flag(item, "age_allowed", true))
            continue;
        const std::string slug = _clean_pack_id(json_member_text(item, "slug", ""));
        if (!usable_slug(slug)) continue;
        const std::string title = json_member_text(item, "title", _title_from_pack_id(slug));
        const std::string folder = _qw_downloaded_pack_folder(slug);
        const std::vector<std::string> images = _collect_image_paths(folder);
        if (!_get_pack(slug))
            _add_image_pack(slug, title, json_member_text(item, "price_label", "Owned"), folder, true, images);
        ImagePack& pack = *_get_pack(slug);
        pack.title = title;
        pack.price_label = "Owned";
        const bool was_locked = !pack.unlocked;
        pack.unlocked = true;
        _apply_pack_active_state(pack, slug, was_locked);
        changed = true;
        if (pack.image_paths.empty()) _qw_queue_pack_download(slug);
    }
    if (changed) {
        _refresh_active_background_image_paths();
        _apply_level_background(current_level);
        _save_progress();
    }
    qw_last_status = "Library synced";
    _show_message("Quarrow library synced.", 1.5);
    _qw_fetch_packs_catalog();
}

void Main::_qw_fetch_packs_catalog() {
    _qw_request("/packs?app=" + percent_encode(QW_APP_SLUG), engine::HttpMethod::Get, ordered_json::object(),
                "packs");
}

void Main::_qw_apply_pack_catalog(const ordered_json& answer) {
    for (const auto& item : list_member(answer, "packs")) {
        if (!item.is_object()) continue;
        const std::string slug = _clean_pack_id(json_member_text(item, "slug", ""));
        if (!usable_slug(slug)) continue;
        const bool owned = json_member_flag(item, "owned", false);
        const bool owned_and_allowed = owned && json_member_flag(item, "age_allowed", true);
        if (!_get_pack(slug)) {
            const std::string folder = _qw_downloaded_pack_folder(slug);
            _add_image_pack(slug, json_member_text(item, "title", _title_from_pack_id(slug)),
                            json_member_text(item, "price_label", "$0.99"), folder, owned_and_allowed,
                            _collect_image_paths(folder));
        }
        ImagePack& pack = *_get_pack(slug);
        pack.title = json_member_text(item, "title", pack.title);
        pack.price_label = owned ? "Owned" : json_member_text(item, "price_label", pack.price_label);
        if (owned_and_allowed) {
            const bool was_locked = !pack.unlocked;
            pack.unlocked = true;
            _apply_pack_active_state(pack, slug, was_locked);
            if (pack.image_paths.empty()) _qw_queue_pack_download(slug);
        }
    }
    _refresh_active_background_image_paths();
    _save_progress();
}

// --- Store ---

void Main::_qw_purchase_pack(const std::string& pack_id) {
    if (qw_token.empty()) {
        _show_message("Log in first, or buy packs from the Quarrow store.", 2.2);
        _show_account_menu();
        return;
    }
    ordered_json body = ordered_json::object();
    body["pack_slug"] = pack_id;
    _qw_request("/purchase/pack", engine::HttpMethod::Post, body, "purchase_pack", pack_id);
}

void Main::_qw_handle_purchase_response(const ordered_json& answer, const std::string& pack_slug) {
    const std::string checkout_url = json_member_text(answer, "checkout_url", "");
    if (!checkout_url.empty()) {
        // The player pays in the browser and syncs afterwards.
        if (platform_.os) platform_.os->open_url(checkout_url);
        _show_message("Checkout opened. Sync library after purchase.", 2.2);
        return;
    }
    const std::string status = json_member_text(answer, "status", "");
    if (!json_member_flag(answer, "owned", false) && status != "paid" && status != "already_owned") {
        _show_message("Purchase could not be completed.", 1.8);
        return;
    }
    const ordered_json* pack_object = member(answer, "pack");
    const ordered_json info = pack_object && pack_object->is_object() ? *pack_object : ordered_json::object();
    const std::string slug = _clean_pack_id(json_member_text(info, "slug", pack_slug));
    if (usable_slug(slug)) {
        if (!_get_pack(slug)) {
            const std::string folder = _qw_downloaded_pack_folder(slug);
            _add_image_pack(slug, json_member_text(info, "title", _title_from_pack_id(slug)), "Owned", folder, true,
                            _collect_image_paths(folder));
        }
        ImagePack& pack = *_get_pack(slug);
        pack.title = json_member_text(info, "title", pack.title);
        pack.price_label = "Owned";
        pack.unlocked = true;
        _apply_pack_active_state(pack, slug, true);
        if (pack.image_paths.empty()) _qw_queue_pack_download(slug);
        _refresh_active_background_image_paths();
        _apply_level_background(current_level);
    }
    _save_progress();
    _show_message("Pack unlocked.", 1.5);
    _qw_sync_library();
    _show_packs_menu();
}

// --- Pack downloads ---

std::string Main::_qw_downloaded_pack_folder(const std::string& slug) const {
    // Without a player folder nothing is downloaded, and no folder stands for the pack.
    if (platform_.user_dir.empty()) return std::string();
    return engine::join_path(engine::join_path(platform_.user_dir, QW_DOWNLOADED_PACK_DIR), slug);
}

void Main::_qw_queue_pack_download(const std::string& slug) {
    if (slug.empty()) return;
    append_unique(qw_download_queue, slug);
    _qw_start_next_pack_download();
}

void Main::_qw_start_next_pack_download() {
    // A pack still being unpacked holds the queue: downloads go one after another, in order.
    if (_has_background_work()) return;
    if (!qw_pending_request.empty() || !qw_http || qw_token.empty() || qw_download_queue.empty()) return;
    const std::string slug = qw_download_queue.front();
    qw_download_queue.erase(qw_download_queue.begin());
    _qw_request("/download/pack?slug=" + percent_encode(slug), engine::HttpMethod::Get, ordered_json::object(),
                "download_pack", slug);
}

void Main::_qw_install_pack_zip(const std::string& slug, const std::vector<std::uint8_t>& bytes) {
    if (slug.empty() || bytes.empty() || !usable_slug(slug)) return;
    // One unpack at a time: one still running is waited for and applied first.
    if (qw_unpack_job.valid()) {
        qw_unpack_job.wait();
        _qw_poll_pack_unpack();
    }
    const engine::FileSystem* files = _player_files();
    if (!files) {
        _show_message("Could not save pack zip.", 2.0);
        return;
    }
    // Writing and unpacking a large archive takes seconds of disk time: a worker does it, and
    // the frames go on. Without a frame loop to hand the outcome back in, or without threads,
    // it runs here.
    // The answer's body goes when this returns: the worker gets a copy of its own, shared so that
    // the task stays cheap to copy.
    const std::string archive_dir = _qw_user_path(PACK_ARCHIVE_DIR);
    const auto archive_bytes = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    const auto unpack = [files, archive_dir, pack_folder = _qw_downloaded_pack_folder(slug),
                         archive_path = engine::join_path(archive_dir, slug + ".zip"), archive_bytes] {
        return unpack_pack_archive(*files, archive_dir, pack_folder, archive_path, *archive_bytes);
    };
    if (platform_.deferred && platform_.threads) {
        try {
            qw_unpack_job = std::async(std::launch::async, unpack);
            qw_unpacking_slug = slug;
            _qw_poll_pack_unpack();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: unpack in this frame instead.
        }
    }
    _qw_finish_pack_install(slug, unpack());
}

bool Main::_has_background_work() const { return qw_unpack_job.valid(); }

void Main::_qw_poll_pack_unpack() {
    if (!qw_unpack_job.valid()) return;
    if (qw_unpack_job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        platform_.deferred->call_deferred([this, alive = std::weak_ptr<const void>(qw_alive)] {
            if (!alive.expired()) _qw_poll_pack_unpack();
        });
        return;
    }
    const std::string failure = qw_unpack_job.get();
    const std::string slug = std::exchange(qw_unpacking_slug, std::string());
    _qw_finish_pack_install(slug, failure);
    // The download queue waited for this; the install's upload, if it went, still comes first.
    _qw_start_next_pack_download();
}

void Main::_qw_finish_pack_install(const std::string& slug, const std::string& failure) {
    if (!failure.empty()) {
        _show_message(failure, 2.0);
        return;
    }
    // Pictures on disk may have changed under the gallery's thumbnails.
    gallery_thumbnails.clear();
    append_unique(saved_unlocked_pack_ids, slug);
    append_unique(saved_active_pack_ids, slug);
    _scan_background_images();
    _apply_level_background(current_level);
    _save_progress();
    _show_message("Downloaded pack: " + _title_from_pack_id(slug), 2.0);
}

// --- Cloud save ---

ordered_json Main::_qw_build_save_payload() const {
    ordered_json cleared = ordered_json::array();
    for (const auto& entry : completed_level_ids) {
        if (const int* n = std::get_if<int>(&entry)) {
            cleared.push_back(*n);
            continue;
        }
        // A level read back from the progress file as its decimal text goes up as the number.
        const ordered_json text = std::get<std::string>(entry);
        if (const auto n = whole_number(&text))
            cleared.push_back(*n);
        else
            cleared.push_back(text);
    }
    ordered_json save = ordered_json::object();
    save["current_level"] = current_level;
    save["level"] = current_level;
    save["money"] = money;
    save["debt_balance"] = debt_balance;
    save["unlocked_pack_ids"] = _current_unlocked_pack_ids();
    save["active_pack_ids"] = _current_active_pack_ids();
    save["discovered_image_paths"] = discovered_image_paths;
    save["saved_gallery_paths"] = saved_gallery_paths;
    save["completed_level_ids"] = cleared;
    save["gallery_slots"] = gallery_slots;
    save["updated_at"] =
        iso_local_timestamp(platform_.os ? platform_.os->local_date_time() : engine::LocalDateTime{});
    return save;
}

void Main::_qw_upload_cloud_save() {
    // Silent when it cannot go now; nothing waits for later.
    if (qw_token.empty() || !qw_pending_request.empty()) return;
    _qw_mark_cloud_save_checked();
    ordered_json body = ordered_json::object();
    body["app_slug"] = QW_APP_SLUG;
    body["save"] = _qw_build_save_payload();
    _qw_request("/save", engine::HttpMethod::Post, body, "save_post");
}

void Main::_qw_download_cloud_save() {
    if (qw_token.empty()) {
        _show_message("Log in first to load cloud save.", 1.8);
        return;
    }
    _qw_request("/save?app_slug=" + percent_encode(QW_APP_SLUG), engine::HttpMethod::Get, ordered_json::object(),
                "save_get");
}

void Main::_qw_mark_cloud_save_checked() {
    if (qw_cloud_upload_ready) return;
    qw_cloud_upload_ready = true;
    _save_qw_account();
}

void Main::_qw_apply_cloud_save(const ordered_json& answer) {
    _qw_mark_cloud_save_checked();
    const ordered_json* found = member(answer, "save");
    if (!found || !found->is_object()) {
        _show_message("No cloud save yet.", 1.6);
        return;
    }
    const ordered_json save = *found;
    if (const auto level = whole_number(member(save, "current_level")))
        current_level = *level;
    else if (const auto old_level = whole_number(member(save, "level")))
        current_level = *old_level;
    if (const auto n = whole_number(member(save, "money"))) money = *n;
    if (const auto n = whole_number(member(save, "debt_balance"))) debt_balance = *n;
    if (member(save, "unlocked_pack_ids")) saved_unlocked_pack_ids = texts_of(list_member(save, "unlocked_pack_ids"));
    if (member(save, "active_pack_ids")) saved_active_pack_ids = texts_of(list_member(save, "active_pack_ids"));
    _normalize_saved_pack_ids();
    if (member(save, "discovered_image_paths"))
        discovered_image_paths = texts_of(list_member(save, "discovered_image_paths"));
    if (member(save, "saved_gallery_paths")) saved_gallery_paths = texts_of(list_member(save, "saved_gallery_paths"));
    if (member(save, "completed_level_ids")) completed_level_ids = levels_of(list_member(save, "completed_level_ids"));
    if (const auto n = whole_number(member(save, "gallery_slots"))) gallery_slots = *n;

    // This write still holds the registry's pack ids from before the load, and sends the
    // upload; the level start below writes the loaded ones.
    _save_progress();
    _scan_background_images();
    _start_level(current_level);
    _show_message("Cloud save loaded.", 1.6);
}

}  // namespace kelbix
