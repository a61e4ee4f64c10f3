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
#include <unordered_set>
#include <utility>

#include "engine/app/deferred_calls.h"
#include "engine/io/file_system.h"
#include "engine/os/os_services.h"
#include "game/core/gallery_slots.h"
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

// Packs in one library or catalog answer. Each pack is looked up in the registry, so a list far
// beyond any real store would cost seconds of the frame; such an answer is refused whole.
constexpr std::size_t MAX_LISTED_PACKS = 1000;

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

// Reads the members of a loaded save. A member that is absent leaves its field alone; so does one
// of the wrong type, which is also noted, since taking it would wipe the player's progress.
class SaveReader {
public:
    explicit SaveReader(const ordered_json& save) : save_(save) {}

    bool damaged() const { return damaged_; }

    // A whole number (or a text holding one), clamped to [low, high].
    std::optional<int> number(const char* key, int low, int high) {
        const ordered_json* value = member(save_, key);
        if (!value) return std::nullopt;
        const auto n = whole_number(value);
        if (!n) return refuse();
        return std::clamp(*n, low, high);
    }

    // A list of texts: pack ids or image paths.
    std::optional<std::vector<std::string>> texts(const char* key) {
        const ordered_json* value = member(save_, key);
        if (!value) return std::nullopt;
        if (!value->is_array()) return refuse();
        std::vector<std::string> out;
        out.reserve(value->size());
        for (const auto& element : *value) {
            if (!element.is_string()) return refuse();
            out.push_back(element.get<std::string>());
        }
        return out;
    }

    // A list of cleared levels: numbers, or texts as the progress file may hold them.
    std::optional<std::vector<LevelEntry>> levels(const char* key) {
        const ordered_json* value = member(save_, key);
        if (!value) return std::nullopt;
        if (!value->is_array()) return refuse();
        std::vector<LevelEntry> out;
        out.reserve(value->size());
        for (const auto& element : *value) {
            if (element.is_string()) {
                out.emplace_back(element.get<std::string>());
            } else if (const auto n = element.is_number() ? whole_number(&element) : std::nullopt) {
                out.emplace_back(*n);
            } else {
                return refuse();
            }
        }
        return out;
    }

private:
    std::nullopt_t refuse() {
        damaged_ = true;
        return std::nullopt;
    }

    const ordered_json& save_;
    bool damaged_ = false;
};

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

// Writes the archive, then every safe entry into a hidden folder beside the pack's, which then
// takes the pack's place in one rename: a run that is killed half way leaves the old pack or
// the new one, never a part that the registry would take for the whole pack. Runs on a worker
// and touches nothing but files; gives the player's notice when it failed, "" when the pack is
// in place.
std::string unpack_pack_archive(const engine::FileSystem& files, const std::string& archive_dir,
                                const std::string& packs_dir, const std::string& slug,
                                const std::string& archive_path, const std::vector<std::uint8_t>& bytes) {
    if (!files.make_folders(archive_dir) || !files.make_folders(packs_dir) ||
        !files.write_atomic(archive_path, bytes.data(), bytes.size()))
        return "Could not save pack zip.";

    int open_error = 0;
    const ZipArchive archive(zip_open(archive_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &open_error));
    const auto plan = archive ? plan_extraction(archive.get()) : std::nullopt;
    if (!plan) return "Could not open downloaded pack.";

    // The registry skips names that begin with a dot, so neither of these is ever a pack.
    const std::string pack_folder = engine::join_path(packs_dir, slug);
    const std::string staging = engine::join_path(packs_dir, "." + slug + ".partial");
    const std::string replaced = engine::join_path(packs_dir, "." + slug + ".old");
    files.remove(staging);
    files.remove(replaced);
    if (!files.make_folders(staging)) return "Could not save pack zip.";
    std::vector<std::uint8_t> data;
    for (const EntryPlan& entry : *plan) {
        const std::string target = engine::join_path(staging, entry.name);
        const std::string parent = target.substr(0, target.rfind('/'));
        // One entry missing makes the pack a part of itself (a full disk, or names that clash as
        // file and folder): the old pack stays rather than give way to it.
        if (!read_entry(archive.get(), entry.index, entry.size, &data) || !files.make_folders(parent) ||
            !files.write_atomic(target, data.data(), data.size())) {
            files.remove(staging);
            return "Could not save pack zip.";
        }
    }
    const bool had_pack = files.exists(pack_folder);
    if (had_pack && !files.rename(pack_folder, replaced)) {
        files.remove(staging);
        return "Could not save pack zip.";
    }
    if (!files.rename(staging, pack_folder)) {
        if (had_pack) files.rename(replaced, pack_folder);
        files.remove(staging);
        return "Could not save pack zip.";
    }
    files.remove(replaced);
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
    const ordered_json owned_packs = list_member(answer, "owned_packs");
    if (owned_packs.size() > MAX_LISTED_PACKS) {
        qw_last_status = format_text("Library too large: %d packs", static_cast<int>(owned_packs.size()));
        _show_message(qw_last_status + ".", 2.0);
        return;
    }
    bool changed = false;
    for (const auto& item : owned_packs) {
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
        // What the service reports is no change of the player's: the cloud copy stays as it is.
        _save_progress(CloudUpload::Skip);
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
    const ordered_json packs = list_member(answer, "packs");
    if (packs.size() > MAX_LISTED_PACKS) {
        qw_last_status = format_text("Catalog too large: %d packs", static_cast<int>(packs.size()));
        _show_message(qw_last_status + ".", 2.0);
        return;
    }
    for (const auto& item : packs) {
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
    _save_progress(CloudUpload::Skip);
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
    const auto unpack = [files, archive_dir, slug,
                         packs_dir = engine::join_path(platform_.user_dir, QW_DOWNLOADED_PACK_DIR),
                         archive_path = engine::join_path(archive_dir, slug + ".zip"), archive_bytes] {
        return unpack_pack_archive(*files, archive_dir, packs_dir, slug, archive_path, *archive_bytes);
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
    // The download queue waited for this install; the next download may take the channel now.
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
    _save_progress(CloudUpload::Skip);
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

void Main::_qw_apply_cloud_save(const ordered_json& answer) {
    const ordered_json* found = member(answer, "save");
    if (!found || !found->is_object()) {
        _show_message("No cloud save yet.", 1.6);
        return;
    }
    SaveReader save(*found);
    if (const auto level = save.number("current_level", 1, max_level))
        current_level = *level;
    else if (const auto old_level = save.number("level", 1, max_level))
        current_level = *old_level;
    if (const auto n = save.number("money", INT_MIN, INT_MAX)) money = *n;
    if (const auto n = save.number("debt_balance", 0, INT_MAX)) debt_balance = *n;
    if (auto ids = save.texts("unlocked_pack_ids")) saved_unlocked_pack_ids = std::move(*ids);
    if (auto ids = save.texts("active_pack_ids")) saved_active_pack_ids = std::move(*ids);
    _normalize_saved_pack_ids();
    if (auto paths = save.texts("discovered_image_paths")) discovered_image_paths = std::move(*paths);
    if (auto paths = save.texts("saved_gallery_paths")) saved_gallery_paths = std::move(*paths);
    if (auto levels = save.levels("completed_level_ids")) completed_level_ids = std::move(*levels);
    if (const auto n = save.number("gallery_slots", MIN_CLOUD_GALLERY_SLOTS, MAX_GALLERY_SLOTS)) gallery_slots = *n;

    // Neither write sends the save back: the cloud holds it already, and the first write still
    // has the registry's pack ids from before the load.
    _save_progress(CloudUpload::Skip);
    _scan_background_images();
    _start_level(current_level);
    if (save.damaged())
        _show_message("Cloud save loaded; its damaged parts were kept from this device.", 2.4);
    else
        _show_message("Cloud save loaded.", 1.6);
}

}  // namespace kelbix
