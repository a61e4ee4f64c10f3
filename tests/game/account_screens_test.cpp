/*
 * Runs the real game host against a temporary content folder and a scripted HTTP client, and
 * checks the account and register screens as a player would see them. click() and type_into() act
 * through pointer and text events, requests pile up in the client, and a test answers them and
 * runs a frame so the game takes the answer in. rows() then reads the menu back as text. An answer
 * does not rebuild the open menu, so tests press a button such as "Account" to see new state.
 * Requests share one channel, so the start-up health check has to be answered before a sign-in.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/host/game_host.h"
#include "engine/os/recording_os_services.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/text_input.h"
#include "engine/ui/vbox.h"
#include "tests/game/scripted_http_client.h"
#include "tests/support/temp_folder.h"
#include "tests/support/fixed_measurer.h"

namespace kelbix::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

using kelbix::testing::FixedMeasurer;

// A content root with the default pack, a free starter pack and a locked pack, and an empty
// player folder, removed afterwards.
struct TempTree {
    // Reads the folder's path, so the folder member has to stay declared ahead of the strings.
    TempTree() : root(folder.path()) {
        content = root + "/content";
        user = root + "/user";
        fs::create_directories(user);
        for (const char* file : {"default/a.png", "default/b.png", "ocean/c.png", "starter_fun/f.png"}) {
            const fs::path p = fs::path(content) / "image_packs" / file;
            // An output stream does not create missing directories, so each pack's folder has to
            // exist first.
            fs::create_directories(p.parent_path());
            // The stream is a temporary, so the file is written and closed by the end of this
            // statement.
            std::ofstream(p) << "pixels";
        }
    }
    TempFolder folder{"kelbix-account"};
    std::string root, content, user;
};

const char* const API = "https://quarrow.example/quarrow/api/v1";
const char* const GUEST = "Guest | Playing offline with bundled starter packs.";
const char* const SIGN_IN_INFO =
    "Sign In\nUse one Quarrow account across all games. Purchased packs sync anywhere you are logged in.";
// The two unlocked packs are the default and the starter pack; the locked ocean pack is left out
// of both counts.
const char* const FRESH_LIBRARY =
    "Library\nPacks unlocked: 2\nPacks active: 2\nGallery: 0 / 3 saved\nCompleted images discovered: 0";
const char* const REGISTER_CARD =
    "Quarrow | Create one account for cloud saves, gallery storage, and store pack ownership across all Quarrow "
    "games.";

// The extra text goes in as it is, so callers bring their own line break, as in "\\nLast HTTP:
// 200".
std::string server_section(const std::string& connection, const std::string& extra = "") {
    return std::string("Server\nServer: ") + API + "\nConnection: " + connection + "\nRoute mode: clean URL" + extra;
}

// Compares all four channels with a small tolerance, since the drawn border is a float vector and
// the expected value a Color.
bool same_color(const glm::vec4& got, const Color& want) {
    const glm::vec4 w = glm::vec4(want);
    for (int i = 0; i < 4; ++i)
        if (std::abs(got[i] - w[i]) > 1e-6f) return false;
    return true;
}

class AccountScreens : public ::testing::Test {
protected:
    // options() runs while the host is being built and uses the members declared above it, so the
    // host has to stay the last member.
    AccountScreens() : host(options()) { host.start(); }

    GameHost::Options options() {
        GameHost::Options o;
        // The host is given addresses of fixture members here and for the client and the system
        // services below, so these have to outlive it.
        o.text = &measurer;
        o.content_root = tree.content;
        o.user_dir = tree.user;
        o.view_size_px = {540.0f, 960.0f};
        o.service_origin = "https://quarrow.example";
        o.http = &http;
        o.os = &os;
        return o;
    }

    Main& game() { return host.main(); }

    // Press and release at one point with no frame between them, which is enough to fire a button.
    void tap(glm::vec2 p) {
        host.pointer({engine::PointerKind::MouseButtonPress, p, {}, engine::MouseButton::Left, 0});
        host.pointer({engine::PointerKind::MouseButtonRelease, p, {}, engine::MouseButton::Left, 0});
    }
    // Presses the top-most visible button with this text where it is drawn, then lets the frame
    // end so that replaced rows are gone.
    void click(const std::string& text) {
        // Brings the rectangles up to date first; after a rebuild the new buttons would otherwise
        // have no proper position to tap.
        game()._layout_ui();
        engine::Button* b = host.ui()->find_button(text);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_NE(b, nullptr) << text;
        tap(b->screen_rect().center());
        host.advance(1.0 / 60.0);
    }
    // The start-up health check goes out in the first frame; answering it frees the channel.
    void connect() {
        host.advance(1.0 / 60.0);
        // The pending name tells which request holds the channel; it is empty when a new one may
        // go out.
        ASSERT_EQ(game().qw_pending_request, "health");
        http.answer(200, R"({"ok":true})");
        // The answer is only queued until a frame runs; this one takes it in and clears the
        // pending name.
        host.run_frame(0.0);
        ASSERT_TRUE(game().qw_pending_request.empty());
    }
    // Focuses the field with a real tap and adds to the text already there. An empty text just
    // moves the focus.
    void type_into(engine::TextInput* input, const std::string& text) {
        ASSERT_NE(input, nullptr);
        game()._layout_ui();
        tap(input->screen_rect().center());
        ASSERT_EQ(host.ui()->focused(), input);
        host.text({text});
    }

    // A row's texts, " | " between them; an input reads "[placeholder] text as shown".
    static void collect(const engine::Control& c, std::string& out) {
        // Leaves out the whole subtree of a hidden or queued control, so the result holds only
        // what the player can see.
        if (c.is_queued_for_free() || !c.visible()) return;
        std::string text = c.inspect_text();
        // inspect_text gives bullets for a secret field, so passwords show up here by length only,
        // as in "[Password] " followed by the bullets.
        if (const auto* input = dynamic_cast<const engine::TextInput*>(&c))
            text = "[" + input->placeholder() + "] " + text;
        if (!text.empty()) out += (out.empty() ? "" : " | ") + text;
        // Children follow their parent in order, so a row holding two buttons reads "Test |
        // Store".
        for (std::size_t i = 0; i < c.child_count(); ++i) collect(*c.child(i), out);
    }
    // Rows replaced by a rebuild stay in the column until the frame ends. Skipping the queued ones
    // keeps the old screen from being read together with the new one.
    std::vector<engine::Control*> live_rows() {
        std::vector<engine::Control*> out;
        const engine::Control& column = *game().content_menu_vbox;
        for (std::size_t i = 0; i < column.child_count(); ++i)
            if (!column.child(i)->is_queued_for_free()) out.push_back(column.child(i));
        return out;
    }
    // One string per row from top to bottom, so tests can pick a row by its index: on the account
    // screen 0 is the status card and 1 the server section.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (engine::Control* row : live_rows()) {
            std::string text;
            collect(*row, text);
            out.push_back(text);
        }
        return out;
    }
    // Looks at the rows themselves and not inside them. The pointers hold only until the next
    // rebuild replaces the rows.
    std::vector<engine::TextInput*> inputs() {
        std::vector<engine::TextInput*> out;
        for (engine::Control* row : live_rows())
            if (auto* input = dynamic_cast<engine::TextInput*>(row)) out.push_back(input);
        return out;
    }
    // Null when no field has this placeholder; type_into reports that as a failure.
    engine::TextInput* input(const std::string& placeholder) {
        for (engine::TextInput* i : inputs())
            if (i->placeholder() == placeholder) return i;
        return nullptr;
    }
    // The border carries the accent colour of the account's state.
    glm::vec4 card_border() {
        for (engine::Control* row : live_rows())
            if (auto* card = dynamic_cast<engine::Panel*>(row); card && card->name() == "QwStatusCard")
                return card->style().border;
        // GoogleTest's fatal assertions need a function returning void, so this records the
        // failure and returns a value.
        ADD_FAILURE() << "no status card";
        return {};
    }
    bool menu_shown() const { return host.main().content_menu_panel->is_visible_in_tree(); }

    TempTree tree;
    FixedMeasurer measurer;
    ScriptedHttpClient http;
    engine::RecordingOsServices os;
    // Built from the members above and destroyed before them.
    GameHost host;
};

TEST_F(AccountScreens, FreshGameShowsTheGuestFormAndFollowsTheHealthCheckOnReopening) {
    // Before the first frame sends the scheduled health check.
    game()._on_account_pressed();
    ASSERT_TRUE(menu_shown());
    EXPECT_EQ(game().content_menu_title->text(), "Quarrow");
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          GUEST,
                          server_section("Offline/local mode"),
                          "Test | Store",
                          SIGN_IN_INFO,
                          "[Email] ",
                          "[Password] ",
                          "Sign In | Create Account",
                          FRESH_LIBRARY,
                          "Diagnostics\nLast URL: No request yet",
                      }));
    EXPECT_TRUE(same_color(card_border(), Main::QW_ACCENT_NEUTRAL));
    ASSERT_EQ(inputs().size(), 2u);
    // Only the password may be masked; the rows above look alike for both fields while they are
    // empty.
    EXPECT_FALSE(input("Email")->secret());
    EXPECT_TRUE(input("Password")->secret());

    // Pressing "Account" with the menu already open rebuilds it, which is how the tests refresh
    // the rows.
    click("Account");
    ASSERT_EQ(game().qw_pending_request, "health");
    EXPECT_EQ(rows()[1], server_section("Connecting: health"));
    EXPECT_TRUE(same_color(card_border(), Main::QW_ACCENT_NEUTRAL));
    EXPECT_EQ(rows()[8], std::string("Diagnostics\nLast URL: ") + API + "/health");

    // An answer does not redraw the screen on display.
    http.answer(200, R"({"ok":true})");
    host.run_frame(0.0);
    EXPECT_EQ(rows()[1], server_section("Connecting: health"));

    click("Account");
    EXPECT_EQ(rows()[1], server_section("Connected to Quarrow (clean URL)", "\nLast HTTP: 200"));
    EXPECT_TRUE(same_color(card_border(), Main::QW_ACCENT_CONNECTED));
    EXPECT_EQ(rows()[8], std::string("Diagnostics\nLast URL: ") + API + "/health\nResponse: {\"ok\":true}");

    // The server card's buttons: a new health check, and the store page.
    const std::size_t sent = http.sent.size();
    // Counted against the number sent before, since the start-up check went to the same address
    // and the URL alone would prove nothing.
    click("Test");
    ASSERT_EQ(http.sent.size(), sent + 1);
    EXPECT_EQ(http.last().url, std::string(API) + "/health");
    click("Store");
    // The recording services keep the address instead of opening a browser.
    EXPECT_EQ(os.opened_urls, std::vector<std::string>{"https://quarrow.example/quarrow/"});

    // A transport failure: no code to show, no excerpt, the red accent.
    http.fail(engine::HttpResult::CantConnect);
    host.run_frame(0.0);
    click("Account");
    EXPECT_EQ(rows()[1], server_section(std::string("Cannot connect to server. URL: ") + API + "/health"));
    EXPECT_EQ(rows()[8], std::string("Diagnostics\nLast URL: ") + API + "/health");
    EXPECT_TRUE(same_color(card_border(), Main::QW_ACCENT_FAILING));

    click("Close");
    EXPECT_FALSE(menu_shown());
}

// Pairs each token and status with the accent expected, in the order the rules apply. A token wins
// over any status. Next comes a status that begins with "Connected", even with "HTTP 500 Bad"
// later in it, while "Not Connected" does not count. Then "Cannot", "failed", "HTTP" or "Bad" in
// the text gives the failing accent, with case respected. Whatever is left is neutral, timeouts
// included.
TEST_F(AccountScreens, AccentFollowsTheFirstRuleThatHolds) {
    struct Case {
        const char* token;
        const char* status;
        Color accent;
    };
    const std::string url = std::string(" URL: ") + API + "/health";
    const Case cases[] = {
        {"", "Offline/local mode", Main::QW_ACCENT_NEUTRAL},
        {"", "Connecting: login", Main::QW_ACCENT_NEUTRAL},
        {"", "Logged out; local mode", Main::QW_ACCENT_NEUTRAL},
        {"", "Connected to Quarrow (clean URL)", Main::QW_ACCENT_CONNECTED},
        {"", "Connected, yet HTTP 500 Bad", Main::QW_ACCENT_CONNECTED},
        {"", "Not Connected", Main::QW_ACCENT_NEUTRAL},
        {"", "Cannot connect to server. URL: x", Main::QW_ACCENT_FAILING},
        {"", "Request timed out. URL: x", Main::QW_ACCENT_NEUTRAL},
        {"", "Connection error. URL: x", Main::QW_ACCENT_NEUTRAL},
        {"", "DNS lookup failed. URL: x", Main::QW_ACCENT_FAILING},
        {"", "HTTP 500: Server error", Main::QW_ACCENT_FAILING},
        {"", "Bad server response: HTTP 200 \u2014 <html>", Main::QW_ACCENT_FAILING},
        {"", "bad, cannot, Failed, http: case counts", Main::QW_ACCENT_NEUTRAL},
        {"tok", "Cannot connect to server. URL: x", Main::QW_ACCENT_SIGNED_IN},
        {"tok", "Offline/local mode", Main::QW_ACCENT_SIGNED_IN},
    };
    for (const Case& c : cases) {
        // Token and status are set directly, so no request has to produce each wording.
        game().qw_token = c.token;
        game().qw_last_status = c.status;
        const Color got = game()._qw_account_status_color();
        EXPECT_TRUE(same_color(glm::vec4(got), c.accent)) << c.token << " / " << c.status;
        // The same colour has to reach the card. No frame runs between the cases, so the older
        // cards are still in the column and card_border has to pass over them.
        game()._show_account_menu();
        EXPECT_TRUE(same_color(card_border(), c.accent)) << c.status;
    }
}

TEST_F(AccountScreens, SignedInShowsTheCloudToolsAndLogoutWithoutTokenRedraws) {
    // Frees the channel for the logout request and leaves the status and the last code that the
    // rows below expect.
    connect();
    game().qw_token = "tok";
    game().qw_email = "ann@example.com";
    // Without a display name the card's title falls back to the email address.
    game().qw_display_name = "";
    click("Account");
    const std::vector<std::string> signed_in = {
        "ann@example.com | Signed in as ann@example.com",
        server_section("Connected to Quarrow (clean URL)", "\nLast HTTP: 200"),
        "Test | Store",
        "Cloud\nSync image packs and saves for this game.",
        "Sync Packs | Load Save | Save Now",
        "Store | Logout",
        FRESH_LIBRARY,
        std::string("Diagnostics\nLast URL: ") + API + "/health\nResponse: {\"ok\":true}",
    };
    EXPECT_EQ(rows(), signed_in);
    // The sign-in form is gone while a token is held.
    EXPECT_TRUE(inputs().empty());
    EXPECT_TRUE(same_color(card_border(), Main::QW_ACCENT_SIGNED_IN));

    game().qw_display_name = "Ann";
    click("Account");
    EXPECT_EQ(rows()[0], "Ann | Signed in as ann@example.com");

    // Logout with a token asks the service; its answer signs out but leaves the screen as it was.
    click("Logout");
    EXPECT_EQ(http.last().url, std::string(API) + "/auth/logout");
    http.answer(200, R"({"ok":true})");
    host.run_frame(0.0);
    EXPECT_TRUE(game().qw_token.empty());
    // The cloud row is still on display although the token is gone, and so is the "Logout" button,
    // which the next press relies on.
    EXPECT_EQ(rows()[3], signed_in[3]);

    // Without a token it rebuilds the account screen at once.
    click("Logout");
    EXPECT_EQ(game().content_menu_title->text(), "Quarrow");
    const std::vector<std::string> now = rows();
    ASSERT_EQ(now.size(), 9u);
    EXPECT_EQ(now[0], GUEST);
    // The code 200 comes from the answered logout; the press without a token sent nothing that
    // could change it.
    EXPECT_EQ(now[1], server_section("Logged out; local mode", "\nLast HTTP: 200"));
    EXPECT_EQ(now[4], "[Email] ") << "the signed-out account keeps no address";
}

// Changes the game's lists directly and reopens the menu to see the counts follow. A pack counts
// as active only when it is also unlocked.
TEST_F(AccountScreens, LibrarySummaryCountsPacksAndGallery) {
    click("Account");
    EXPECT_EQ(rows()[7], FRESH_LIBRARY);

    for (ImagePack& pack : game().image_packs) {
        if (pack.id == "ocean") pack.active = true;  // locked: counts nowhere
        if (pack.id == "starter-fun") pack.active = false;
    }
    // Two saved pictures in 13 slots give "2 / 13"; the five discovered pictures are counted
    // separately.
    game().saved_gallery_paths = {"x/1.png", "x/2.png"};
    game().gallery_slots = 13;
    game().discovered_image_paths = {"x/1.png", "x/2.png", "x/3.png", "x/4.png", "x/5.png"};
    click("Account");
    EXPECT_EQ(rows()[7],
              "Library\nPacks unlocked: 2\nPacks active: 1\nGallery: 2 / 13 saved\nCompleted images discovered: 5");

    // The ocean pack was already marked active, so unlocking it raises both counts by one:
    // unlocked from 2 to 3, active from 1 to 2.
    for (ImagePack& pack : game().image_packs)
        if (pack.id == "ocean") pack.unlocked = true;
    click("Account");
    EXPECT_EQ(rows()[7],
              "Library\nPacks unlocked: 3\nPacks active: 2\nGallery: 2 / 13 saved\nCompleted images discovered: 5");
}

TEST_F(AccountScreens, TypedSignInGoesOutThroughTheChannel) {
    connect();
    click("Account");
    // The outer spaces are there to show that the address is trimmed when sent, while the space
    // inside the password is kept.
    type_into(input("Email"), "  bob@example.com ");
    type_into(input("Password"), "hunter 22");
    click("Sign In");
    ASSERT_EQ(game().qw_pending_request, "login");
    EXPECT_EQ(http.last().url, std::string(API) + "/auth/login");
    const ordered_json body = ordered_json::parse(http.last().body, nullptr, false);
    EXPECT_EQ(body.value("email", ""), "bob@example.com");
    EXPECT_EQ(body.value("password", ""), "hunter 22");
    // The form stays as typed: the press redraws nothing.
    EXPECT_EQ(input("Email")->text(), "  bob@example.com ");

    http.answer(200, R"({"ok":true,"token":"T","user":{"email":"bob@example.com","display_name":"Bob"}})");
    host.run_frame(0.0);
    // The token is stored as soon as the answer is taken in, although the screen still shows the
    // guest card.
    EXPECT_EQ(game().qw_token, "T");
    EXPECT_EQ(rows()[0], GUEST) << "the answer does not redraw";
    click("Account");
    EXPECT_EQ(rows()[0], "Bob | Signed in as bob@example.com");
}

// Whatever the answer to a sign-in, its notice is drawn over the account screen that is still
// shown, inside the menu and clear of its Close button, while the notice holds.
TEST_F(AccountScreens, SignInAnswersAreSeenOverTheAccountScreen) {
    // The refusal has to come first: it leaves the player signed out, so the form is still there
    // for the second round. After the accepted answer the fields would be gone.
    const struct {
        int status;
        const char* body;
    } answers[] = {
        {401, R"({"ok":false,"error":"Invalid email or password"})"},
        {200, R"({"ok":true,"token":"T","user":{"email":"bob@example.com","display_name":"Bob"}})"},
    };
    connect();
    for (const auto& a : answers) {
        host.advance(3.0);  // earlier notices are gone
        click("Account");
        type_into(input("Email"), "bob@example.com");
        type_into(input("Password"), "hunter 22");
        click("Sign In");
        ASSERT_EQ(game().qw_pending_request, "login");
        http.answer(a.status, a.body);
        host.run_frame(0.0);
        // Long enough for the notice to be up and short enough that it has not begun to fade, as
        // the opacity check below expects.
        host.advance(0.1);
        ASSERT_TRUE(menu_shown());
        const engine::Label& line = *game().message_label;
        EXPECT_FALSE(line.text().empty()) << a.status;
        EXPECT_EQ(line.text(), game().last_message);
        EXPECT_FLOAT_EQ(line.opacity(), 1.0f) << a.status;

        engine::DrawList list;
        game()._layout_ui();
        host.ui()->draw(list);
        const engine::Rect menu = game().content_menu_panel->screen_rect();
        // Positions in the draw list, where a later command is painted over an earlier one; -1
        // means not found.
        int menu_at = -1;
        int notice_at = -1;
        for (std::size_t i = 0; i < list.commands.size(); ++i) {
            // The menu's box is recognised by its top edge and height, and only the first match is
            // kept.
            if (const auto* r = std::get_if<engine::UiRectCmd>(&list.commands[i].item);
                r && menu_at < 0 && r->rect.y == menu.y && r->rect.h == menu.h)
                menu_at = static_cast<int>(i);
            // Matches any drawn text the notice begins with, so a notice broken into lines is
            // still found by its first line.
            if (const auto* t = std::get_if<engine::UiTextCmd>(&list.commands[i].item);
                t && line.text().starts_with(t->text))
                notice_at = static_cast<int>(i);
        }
        ASSERT_GE(menu_at, 0);
        EXPECT_GT(notice_at, menu_at) << a.status;
        const engine::Rect r = line.screen_rect();
        EXPECT_GE(r.y, menu.y);
        // The notice has to end above the top of the "Close" button, so that it does not cover it.
        EXPECT_LE(r.y + r.h, host.ui()->find_button("Close")->screen_rect().y);
    }
    // Only the second answer carried a token.
    EXPECT_EQ(game().qw_token, "T");
}

TEST_F(AccountScreens, RegisterScreenTakesTheFormAndBackReturns) {
    connect();
    click("Account");
    type_into(input("Email"), "  ann@example.com  ");
    type_into(input("Password"), "s3cret-pw");
    // The email field still has the focus when the press rebuilds the menu and frees it.
    type_into(input("Email"), "");
    click("Create Account");
    EXPECT_EQ(game().content_menu_title->text(), "Create Account");
    // The focused field was freed with the old menu, and the focus must not stay on it.
    EXPECT_EQ(host.ui()->focused(), nullptr);
    host.text({"stray"});  // nothing focused any more: goes nowhere

    // Nine bullets for the nine characters of the password, which is copied into both password
    // fields.
    const std::string bullets = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          REGISTER_CARD,
                          "[Display name] ",
                          "[Email] ann@example.com",
                          "[Password \u2014 at least 8 characters] " + bullets,
                          "[Confirm password] " + bullets,
                          "[Birthday for age-restricted packs, YYYY-MM-DD] ",
                          "Create | Back",
                      }));
    EXPECT_TRUE(same_color(card_border(), Main::QW_ACCENT_CONNECTED));
    // These pointers are used up to the press on "Create"; "Back" then replaces the rows they
    // belong to.
    const std::vector<engine::TextInput*> fields = inputs();
    ASSERT_EQ(fields.size(), 5u);
    // In row order: display name, email, password, confirmation, birthday.
    const bool hidden[] = {false, false, true, true, false};
    for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i]->secret(), hidden[i]) << i;
    // The rows show only bullets, so the real contents are compared here.
    EXPECT_EQ(fields[2]->text(), "s3cret-pw");
    EXPECT_EQ(fields[3]->text(), "s3cret-pw");

    // Create sends the five fields in their order.
    type_into(fields[0], "Ann A");
    type_into(fields[4], "2001-02-03");
    click("Create");
    ASSERT_EQ(game().qw_pending_request, "register");
    EXPECT_EQ(http.last().url, std::string(API) + "/auth/register");
    const ordered_json body = ordered_json::parse(http.last().body, nullptr, false);
    EXPECT_EQ(body.value("display_name", ""), "Ann A");
    EXPECT_EQ(body.value("email", ""), "ann@example.com");
    EXPECT_EQ(body.value("password", ""), "s3cret-pw");
    EXPECT_EQ(body.value("birthdate", ""), "2001-02-03");

    // Back rebuilds the account screen; the form now holds the address tried.
    click("Back");
    EXPECT_EQ(game().content_menu_title->text(), "Quarrow");
    EXPECT_EQ(rows()[0], GUEST);
    ASSERT_NE(input("Email"), nullptr);
    EXPECT_EQ(input("Email")->text(), "ann@example.com");
    // The address is carried back to the form, but the password is not.
    EXPECT_EQ(input("Password")->text(), "");

    // An empty form gives empty prefills.
    game()._qw_show_register_menu_prefill(nullptr, nullptr);
    host.advance(1.0 / 60.0);
    EXPECT_EQ(rows()[2], "[Email] ");
    EXPECT_EQ(rows()[3], "[Password \u2014 at least 8 characters] ");
}

TEST_F(AccountScreens, FocusedInputDrawsALighterStrongerBorder) {
    click("Account");
    engine::TextInput* email = input("Email");
    ASSERT_NE(email, nullptr);
    // Builds a frame and looks for the box whose top and height match the field's. Each field has
    // a row of its own, so this is enough to tell them apart.
    auto border_of = [&](engine::TextInput* field) {
        host.build_frame();
        for (const auto& c : host.frame_ui().commands)
            if (const auto* r = std::get_if<engine::UiRectCmd>(&c.item);
                r && std::abs(r->rect.y - field->screen_rect().y) < 1e-3f &&
                std::abs(r->rect.h - field->screen_rect().h) < 1e-3f)
                return *r;
        ADD_FAILURE() << "input not drawn";
        return engine::UiRectCmd{};
    };
    const engine::UiRectCmd plain = border_of(email);
    // Needed for the focus it gives; the typed letter itself does not matter.
    type_into(email, "a");
    const engine::UiRectCmd focused = border_of(email);
    EXPECT_GT(focused.border_width, plain.border_width);
    EXPECT_GT(focused.border.a, plain.border.a);
    // The sum of the three channels serves as brightness, so the check holds for any lighter
    // colour and is not tied to one shade.
    EXPECT_GT(focused.border.r + focused.border.g + focused.border.b, plain.border.r + plain.border.g + plain.border.b);
    EXPECT_EQ(focused.fill, plain.fill);
    // Focus moves on: the email field is plain again.
    type_into(input("Password"), "b");
    EXPECT_FLOAT_EQ(border_of(email).border_width, plain.border_width);
}

}  // namespace
}  // namespace kelbix::testing
