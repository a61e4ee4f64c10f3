// The account screens: who is signed in, the connection, the sign-in form or the cloud tools, a
// summary of packs and gallery, diagnostics, and the register screen. Like every screen they keep
// nothing of their own and are rebuilt from the controller's fields each time they are shown.
#include <algorithm>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/hbox.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/text_input.h"
#include "engine/ui/vbox.h"
#include "game/main.h"
#include "game/service_text.h"

namespace kelbix {

namespace {

// Builds the account and register screens by filling content_menu_vbox from top to bottom with a
// status card, text sections, inputs and button rows. _open_content_menu has to run first, because
// the helpers add to that box and return early when it is null. An empty qw_token means signed out
// and selects the guest card and sign-in form; otherwise the cloud tools appear. Buttons hold
// lambdas that call back into Main, and the form buttons also carry pointers to their inputs, so
// the text is read at the press and not while the screen is built.
const Color CARD_FILL{0.03, 0.06, 0.1, 0.92};
const Color INPUT_FILL{0.02, 0.05, 0.09, 0.95};
const Color INPUT_BORDER{0.55, 0.78, 1.0, 0.3};
// Lighter and stronger while typing goes into the field.
const Color INPUT_FOCUS_BORDER{0.82, 0.94, 1.0, 0.95};
const Color INPUT_DISABLED_FILL{0.02, 0.05, 0.09, 0.5};
const Color INPUT_DISABLED_BORDER{1.0, 1.0, 1.0, 0.1};

constexpr float INPUT_HEIGHT = 44.0f;

const char* const REGISTER_DETAIL =
    "Create one account for cloud saves, gallery storage, and store pack ownership across all Quarrow games.";

// Case matters: "failed" is found in "Login failed" but not in "Failed".
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }


}  // namespace

void Main::_on_account_pressed() { _show_account_menu(); }

void Main::_show_account_menu() {
    _open_content_menu("Quarrow");
    if (qw_token.empty()) {
        _add_qw_status_card("Guest", "Playing offline with bundled starter packs.", _qw_account_status_color());
    } else {
        // An account without a display name shows its email as the title, so the card's heading
        // and its detail line then both carry the address.
        const std::string& title = qw_display_name.empty() ? qw_email : qw_display_name;
        _add_qw_status_card(title, "Signed in as " + qw_email, _qw_account_status_color());
    }
    _add_qw_server_card();
    // The same token test as above, so the card and the controls below it agree within one build.
    if (qw_token.empty())
        _add_qw_sign_in_form();
    else
        _add_qw_cloud_tools();
    _add_qw_library_summary();
    _add_qw_debug_summary();
}

void Main::_show_register_menu(const std::string& prefill_email, const std::string& prefill_password) {
    _open_content_menu("Create Account");
    _add_qw_status_card("Quarrow", REGISTER_DETAIL, QW_ACCENT_CONNECTED);
    // The card helper checks the box for itself, but the input helper and the button row below
    // dereference it directly.
    if (!content_menu_vbox) return;

    // The box takes ownership of the new input; the plain pointer that comes back is only for the
    // button's callback.
    auto add_input = [this](const char* placeholder, bool hidden, const std::string& text) {
        engine::TextInput* input = content_menu_vbox->add_child(_qw_make_input(placeholder, hidden));
        input->set_text(text);
        return input;
    };
    engine::TextInput* display_name = add_input("Display name", false, "");
    engine::TextInput* email = add_input("Email", false, prefill_email);
    engine::TextInput* password = add_input("Password \u2014 at least 8 characters", true, prefill_password);
    // Filled with the same text as the password field, so a password carried over from the sign-in
    // form already matches its confirmation.
    engine::TextInput* confirm = add_input("Confirm password", true, prefill_password);
    engine::TextInput* birthday = add_input("Birthday for age-restricted packs, YYYY-MM-DD", false, "");

    // The inputs live as long as this row: a rebuild frees them together, at the end of the frame.
    engine::HBox* actions = _add_menu_button_row(*content_menu_vbox, "RegisterActions");
    // The pointers are captured by value because these locals are gone by the time the button is
    // pressed.
    engine::Button* create = _add_small_menu_button(actions, "Create", [this, display_name, email, password, confirm,
                                                                       birthday] {
        _qw_register_from_register_fields(display_name, email, password, confirm, birthday);
    });
    // Enter in the last field registers.
    if (create) create->set_default(true);
    // Nothing typed here is carried back: the sign-in form fills its email from qw_email and
    // leaves its password empty.
    _add_small_menu_button(actions, "Back", [this] { _show_account_menu(); });
}

void Main::_qw_show_register_menu_prefill(const engine::TextInput* email_input,
                                          const engine::TextInput* password_input) {
    // Read before the menu is rebuilt, which frees these inputs at the end of the frame.
    const std::string email = trim_whitespace(input_text(email_input));
    // Unlike the email, the password is taken exactly as typed, since leading or trailing spaces
    // may belong to it.
    const std::string password = input_text(password_input);
    _show_register_menu(email, password);
}

// The first match wins, so the order matters. With a token the signed-in accent shows even if the
// last status was "Connection failed"; without one, that same status gives the failing accent.
Color Main::_qw_account_status_color() const {
    if (!qw_token.empty()) return QW_ACCENT_SIGNED_IN;
    // Searching backwards from position 0 can only match at the very start, so "Connected" passes
    // and "Not Connected" does not. As this comes before the word list, "Connected, HTTP 200"
    // counts as connected.
    if (qw_last_status.rfind("Connected", 0) == 0) return QW_ACCENT_CONNECTED;
    for (const char* word : {"Cannot", "failed", "HTTP", "Bad"})
        if (contains(qw_last_status, word)) return QW_ACCENT_FAILING;
    // Reached by an empty status and by one holding none of the words above.
    return QW_ACCENT_NEUTRAL;
}

// The accent colours only the card's border; the heading is white whatever the state.
void Main::_add_qw_status_card(const std::string& title, const std::string& detail, const Color& accent) {
    if (!content_menu_vbox) return;
    auto* card = content_menu_vbox->emplace_child<engine::Panel>("QwStatusCard");
    card->set_style(_make_style(CARD_FILL, 16, accent, 2));
    card->set_filter(engine::PointerFilter::Pass);
    auto* column = card->emplace_child<engine::VBox>();
    column->set_full_rect(14.0f);
    column->set_spacing(6.0f);
    column->set_filter(engine::PointerFilter::Pass);
    auto* heading = _add_menu_label(*column, title, 20.0f, false);
    heading->set_font_color({1.0f, 1.0f, 1.0f, 1.0f});
    _add_menu_label(*column, detail, 14.0f, true);
}

void Main::_add_qw_server_card() {
    std::string body = "Server: " + QW_API_BASE + "\nConnection: " + qw_last_status + "\nRoute mode: " +
                       _qw_route_mode_label();
    // A code of zero or below adds no line, so the text then ends with the route mode.
    if (qw_last_http_code > 0) body += format_text("\nLast HTTP: %d", qw_last_http_code);
    _add_qw_section("Server", body);
    if (!content_menu_vbox) return;
    engine::HBox* row = _add_menu_button_row(*content_menu_vbox, "ServerActions");
    _add_small_menu_button(row, "Test", [this] { _qw_check_health(); });
    _add_small_menu_button(row, "Store", [this] { _qw_open_store(); });
}

// The email starts from qw_email while the password always starts empty. Both buttons share the
// two input pointers: one signs in with them, the other carries their text over to the register
// screen.
void Main::_add_qw_sign_in_form() {
    _add_qw_section("Sign In",
                    "Use one Quarrow account across all games. Purchased packs sync anywhere you are logged in.");
    if (!content_menu_vbox) return;
    engine::TextInput* email = content_menu_vbox->add_child(_qw_make_input("Email", false));
    email->set_text(qw_email);
    engine::TextInput* password = content_menu_vbox->add_child(_qw_make_input("Password", true));

    // The inputs live as long as this row: a rebuild frees them together, at the end of the frame.
    engine::HBox* actions = _add_menu_button_row(*content_menu_vbox, "SignInActions");
    engine::Button* sign_in =
        _add_small_menu_button(actions, "Sign In", [this, email, password] { _qw_login_from_fields(email, password); });
    // Enter in the password field signs in.
    if (sign_in) sign_in->set_default(true);
    _add_small_menu_button(actions, "Create Account",
                           [this, email, password] { _qw_show_register_menu_prefill(email, password); });
}

void Main::_add_qw_cloud_tools() {
    _add_qw_section("Cloud", "Sync image packs and saves for this game.");
    if (!content_menu_vbox) return;
    engine::HBox* sync = _add_menu_button_row(*content_menu_vbox, "CloudActions");
    _add_small_menu_button(sync, "Sync Packs", [this] { _qw_sync_library(); });
    _add_small_menu_button(sync, "Load Save", [this] { _qw_download_cloud_save(); });
    _add_small_menu_button(sync, "Save Now", [this] { _qw_upload_cloud_save(); });
    engine::HBox* account = _add_menu_button_row(*content_menu_vbox, "AccountActions");
    _add_small_menu_button(account, "Store", [this] { _qw_open_store(); });
    _add_small_menu_button(account, "Logout", [this] { _qw_logout(); });
}

void Main::_add_qw_library_summary() {
    // Counts every pack whose unlocked flag is set, while the active figure comes from a separate
    // count. The casts here and below are needed because %d expects an int, and both count_if and
    // size() return wider types on common 64-bit platforms.
    const int unlocked = static_cast<int>(
        std::count_if(image_packs.begin(), image_packs.end(), [](const ImagePack& p) { return p.unlocked; }));
    _add_qw_section("Library",
                    format_text("Packs unlocked: %d\nPacks active: %d\nGallery: %d / %d saved\nCompleted images "
                                "discovered: %d",
                                unlocked, _active_unlocked_pack_count(),
                                static_cast<int>(saved_gallery_paths.size()), gallery_slots,
                                static_cast<int>(discovered_image_paths.size())));
}

void Main::_add_qw_debug_summary() {
    std::string body = "Last URL: " + (qw_last_url.empty() ? std::string("No request yet") : qw_last_url);
    // The response line appears only when there is an excerpt, so before the first request the
    // section can be as short as "Last URL: No request yet".
    if (!qw_last_response_excerpt.empty()) body += "\nResponse: " + qw_last_response_excerpt;
    _add_qw_section("Diagnostics", body);
}

// Title and body share one label, split by a line break, so both have the same size. "Cloud" with
// its text becomes "Cloud", then the sentence on the next line.
void Main::_add_qw_section(const std::string& title, const std::string& body) {
    if (!content_menu_vbox) return;
    _add_menu_label(*content_menu_vbox, title + "\n" + body, 14.0f, true)->set_name("QwSection");
}

// Returns an input that has no parent yet; the caller hands it to a container, which then owns it.
// The minimum width is 0, so only the height is held to at least INPUT_HEIGHT. Focus changes the
// border's colour and widens it from 1 to 2, while the fill stays the same.
std::unique_ptr<engine::TextInput> Main::_qw_make_input(const std::string& placeholder, bool hidden) const {
    auto input = std::make_unique<engine::TextInput>("QwInput");
    input->set_placeholder(placeholder);
    input->set_secret(hidden);
    input->set_min_size({0.0f, INPUT_HEIGHT});
    input->set_font_px(NORMAL_FONT_PX);
    input->set_filter(engine::PointerFilter::Stop);
    input->set_look(engine::TextInputState::Normal, _make_style(INPUT_FILL, 10, INPUT_BORDER, 1));
    input->set_look(engine::TextInputState::Focused, _make_style(INPUT_FILL, 10, INPUT_FOCUS_BORDER, 2));
    input->set_look(engine::TextInputState::Disabled,
                    _make_style(INPUT_DISABLED_FILL, 10, INPUT_DISABLED_BORDER, 1));
    input->set_font_color({0.94f, 0.98f, 1.0f, 1.0f});
    return input;
}

}  // namespace kelbix
