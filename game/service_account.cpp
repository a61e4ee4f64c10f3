// The optional sign-in with the account service: account file, device id, sign-in,
// registration, sign-out and the store page.
#include <algorithm>

#include "engine/io/file_system.h"
#include "engine/io/json_nesting.h"
#include "engine/os/os_services.h"
#include "engine/ui/text_input.h"
#include "engine/ui/utf8.h"
#include "game/main.h"
#include "game/service_text.h"

namespace kelbix {

namespace {

using nlohmann::ordered_json;

// The account file holds the sign-in token: owner-only from the moment it exists.
constexpr unsigned ACCOUNT_FILE_MODE = 0600;
// Compared with the count of UTF-8 characters, not bytes, so eight accented letters are enough.
// Applied at registration; sign-in just needs a password that is not empty.
constexpr std::size_t MIN_PASSWORD_CHARS = 8;


}  // namespace

std::string Main::_qw_user_path(const char* name) const { return engine::join_path(platform_.user_dir, name); }


// Reuses the stored id so that the device keeps its identity between starts. A file holding
// nothing but whitespace counts as absent. A new id joins the app slug, the clock and a random
// number with dashes.
std::string Main::_qw_get_or_create_device_id() {
    const engine::FileSystem* files = _player_files();
    const std::string path = _qw_user_path(QW_DEVICE_PATH);
    if (files) {
        if (const auto text = files->read_text(path)) {
            std::string id = trim_whitespace(*text);
            if (!id.empty()) return id;
        }
    }
    const long long now = platform_.os ? static_cast<long long>(platform_.os->unix_time()) : 0;
    const unsigned random = platform_.os ? platform_.os->random_u32() : 0u;
    const std::string id = format_text("%s-%lld-%u", QW_APP_SLUG, now, random);
    // Unwritable: the id is made anew at every start, which the service copes with.
    if (files) files->write_atomic(path, id);
    return id;
}

// A missing, too deeply nested or malformed file returns early and leaves the account fields as
// they were.
void Main::_load_qw_account() {
    if (!_player_files()) return;
    const auto text = _player_files()->read_text(_qw_user_path(QW_ACCOUNT_PATH));
    if (!text) return;
    // Too deep to handle counts as not an object: the game starts signed out.
    if (!engine::json_nesting_within(*text)) return;
    // With exceptions turned off, malformed text yields a discarded value, which the is_object
    // test below rejects.
    const ordered_json doc = ordered_json::parse(*text, nullptr, false);
    if (!doc.is_object()) return;
    qw_token = json_member_text(doc, "token", "");
    qw_email = json_member_text(doc, "email", "");
    qw_display_name = json_member_text(doc, "display_name", "");
    qw_use_query_routes = json_member_flag(doc, "use_query_routes", false);
}

// Rewrites the whole file from the current fields, so it also serves to record a sign-out or a
// change of route mode.
void Main::_save_qw_account() {
    if (!_player_files()) return;
    ordered_json doc = ordered_json::object();
    doc["token"] = qw_token;
    doc["email"] = qw_email;
    doc["display_name"] = qw_display_name;
    doc["use_query_routes"] = qw_use_query_routes;
    doc["saved_at"] = iso_local_timestamp(platform_.os ? platform_.os->local_date_time() : engine::LocalDateTime{});
    // Names come from the service or from typing and may hold invalid UTF-8. The replace handler
    // substitutes such bytes, where the default handler would throw.
    const std::string text = doc.dump(1, '\t', false, ordered_json::error_handler_t::replace);
    _player_files()->write_atomic(_qw_user_path(QW_ACCOUNT_PATH), text, ACCOUNT_FILE_MODE);
}

// The route mode is left alone, since it describes how the server is reached and not who is signed
// in. Saving at the end stores the empty token, so the next start is signed out too.
void Main::_clear_qw_account() {
    // Without a token there was nothing to sign out of (a refused sign-in): the status keeps
    // saying what went wrong.
    if (!qw_token.empty()) qw_last_status = "Logged out; local mode";
    qw_token.clear();
    qw_email.clear();
    qw_display_name.clear();
    // Queued downloads belong to the account that owns the packs; the next one's token would be
    // refused for them.
    qw_download_queue.clear();
    _save_qw_account();
}

void Main::_qw_login_from_fields(const engine::TextInput* email_input, const engine::TextInput* password_input) {
    const std::string email = trim_whitespace(input_text(email_input));
    // The password is not trimmed, as blanks can be part of it; the email is.
    const std::string password = input_text(password_input);
    if (email.empty() || password.empty()) {
        _show_message("Enter email and password.", 1.6);
        return;
    }
    // Kept before the answer arrives, because _qw_handle_login_response falls back to it when the
    // answer names no email.
    qw_email = email;
    qw_last_status = "Signing in...";
    ordered_json body = ordered_json::object();
    body["email"] = email;
    body["password"] = password;
    body["device_id"] = qw_device_id;
    body["device_name"] = platform_.os ? platform_.os->os_name() : std::string();
    _qw_request("/auth/login", engine::HttpMethod::Post, body, "login");
}

// Checks the fields locally before sending anything: an email must be present, the password long
// enough and the confirmation equal. The birthday goes out trimmed but otherwise as typed. The
// answer is handled like that of a sign-in.
void Main::_qw_register_from_register_fields(const engine::TextInput* display_name_input,
                                             const engine::TextInput* email_input,
                                             const engine::TextInput* password_input,
                                             const engine::TextInput* confirm_input,
                                             const engine::TextInput* birthday_input) {
    const std::string email = trim_whitespace(input_text(email_input));
    std::string display_name = trim_whitespace(input_text(display_name_input));
    const std::string password = input_text(password_input);
    const std::string confirm = input_text(confirm_input);
    if (email.empty() || engine::utf8_length(password) < MIN_PASSWORD_CHARS) {
        _show_message("Use an email and an 8+ character password.", 2.0);
        return;
    }
    if (password != confirm) {
        _show_message("Passwords do not match.", 2.0);
        return;
    }
    // The user name is the part before the "@" with dots and dashes turned into underscores:
    // "ann.b-lee" becomes "ann_b_lee". Without an "@", find gives npos and the whole text is used.
    std::string username = email.substr(0, email.find('@'));
    std::replace(username.begin(), username.end(), '.', '_');
    std::replace(username.begin(), username.end(), '-', '_');
    // Filled in after the replacements, so the default display name has the underscores as well.
    if (display_name.empty()) display_name = username;
    qw_email = email;
    ordered_json body = ordered_json::object();
    body["email"] = email;
    body["username"] = username;
    body["display_name"] = display_name;
    body["birthdate"] = trim_whitespace(input_text(birthday_input));
    body["password"] = password;
    body["device_id"] = qw_device_id;
    body["device_name"] = platform_.os ? platform_.os->os_name() : std::string();
    _qw_request("/auth/register", engine::HttpMethod::Post, body, "register");
}

// Takes the answers to both sign-in and registration. The token is read from the top level, the
// email and names from the "user" object.
void Main::_qw_handle_login_response(const ordered_json& answer) {
    qw_token = json_member_text(answer, "token", "");
    const auto user_it = answer.find("user");
    // A missing "user", or one that is not an object, becomes an empty object, so the lookups
    // below fall through to their defaults.
    const ordered_json user = user_it != answer.end() && user_it->is_object() ? *user_it : ordered_json::object();
    qw_email = json_member_text(user, "email", qw_email);
    // Tries display_name, then username, then the email, which is why qw_email is settled on the
    // line before.
    qw_display_name = json_member_text(user, "display_name", json_member_text(user, "username", qw_email));
    _save_qw_account();
    qw_last_status = "Logged in as " + (qw_display_name.empty() ? qw_email : qw_display_name);
    _show_message(qw_last_status, 2.0);
    // Can send at once, because _on_qw_request_completed cleared the pending request before this
    // handler ran.
    _qw_sync_library();
}

// With a token, the local account stays until the service answers, so a logout that fails on the
// network leaves the player signed in. Without one there is nothing to ask the service, and the
// fields are cleared directly.
void Main::_qw_logout() {
    if (qw_token.empty()) {
        _clear_qw_account();
        // Set here because _clear_qw_account leaves the status unchanged when there is no token.
        qw_last_status = "Logged out; local mode";
        _show_account_menu();
        return;
    }
    _qw_request("/auth/logout", engine::HttpMethod::Post, ordered_json::object(), "logout");
}

void Main::_qw_open_store() {
    // _qw_setup builds this base from the service origin.
    if (platform_.os && !QW_STORE_BASE.empty()) platform_.os->open_url(QW_STORE_BASE);
}

}  // namespace kelbix
