// The account's library, the store, pack downloads and the cloud save.
#include "game/main.h"
#include "game/service_text.h"

namespace kelbix {

using nlohmann::ordered_json;

// filled in with the library and cloud save
void Main::_qw_sync_library() {
    if (qw_token.empty()) {
        _show_message("Log in first to sync owned packs.", 1.8);
        return;
    }
    _qw_request("/me/library", engine::HttpMethod::Get, ordered_json::object(), "library");
}

// filled in with the library and cloud save
void Main::_qw_apply_library(const ordered_json&) {}

// filled in with the library and cloud save
void Main::_qw_fetch_packs_catalog() {}

// filled in with the library and cloud save
void Main::_qw_apply_pack_catalog(const ordered_json&) {}

// filled in with the library and cloud save
void Main::_qw_handle_purchase_response(const ordered_json&, const std::string&) {}

// filled in with the library and cloud save
void Main::_qw_install_pack_zip(const std::string&, const std::vector<std::uint8_t>&) {}

// filled in with the library and cloud save
void Main::_qw_start_next_pack_download() {
    if (!qw_pending_request.empty() || !qw_http || qw_token.empty() || qw_download_queue.empty()) return;
    const std::string slug = qw_download_queue.front();
    qw_download_queue.erase(qw_download_queue.begin());
    _qw_request("/download/pack?slug=" + percent_encode(slug), engine::HttpMethod::Get, ordered_json::object(),
                "download_pack", slug);
}

// filled in with the library and cloud save
void Main::_qw_download_cloud_save() {}

// filled in with the library and cloud save
void Main::_qw_apply_cloud_save(const ordered_json&) {}

// filled in with the library and cloud save
void Main::_qw_upload_cloud_save() {}

// Filled in with the library and cloud save.
void Main::_qw_purchase_pack(const std::string&) {}

}  // namespace kelbix
