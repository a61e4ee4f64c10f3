/*
 * Sends command lines to the driver and checks its JSON answers: refused input, a level played to
 * its end, pointer presses, the interface tree, typed text, start flags and the service state. An
 * answer carries `ok`, and a `state` shows the game afterwards, so the tests act, read a state and
 * often choose the next command from it. Runs with no_display have the rules alone, while default
 * options add the board and interface that the pointer, click and typing tests use. The service
 * tests keep to a temporary user folder and have either no origin or a loopback one, so their
 * outcome does not hang on a network.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "apps/driver/driver.h"
#include "engine/ui/text_input.h"
#include "tests/support/raw_socket.h"
#include "tests/support/temp_folder.h"

namespace kelbix {
namespace {

using nlohmann::ordered_json;

// For tests that need no board or buttons; `click`, `ui` and `screenshot` are refused in such a
// run.
DriverOptions rules_only() {
    DriverOptions o;
    o.no_display = true;
    return o;
}

TEST(Driver, BadInputAnswersWithAnErrorNeverACrash) {
    Driver d(rules_only());
    // Covers missing and surplus words, fractions, negative and oversized numbers, and bytes that
    // are not valid UTF-8. The twenty nines exceed a 64-bit integer, so the parser has to survive
    // overflow. One driver takes all lines in turn, so a refused line must leave it able to answer
    // the next.
    for (const char* line : {"", "   ", "fly", "start", "start x", "start 3 now", "start 1 force extra",
                             "tap", "tap 1.5", "tap 99999999999999999999", "unlock", "unlock -", "prev 1",
                             "advance", "advance -1", "advance nan", "advance 1e9", "state now",
                             "\xff\xfe"}) {
        const ordered_json r = d.execute(line);
        EXPECT_EQ(r["ok"], false) << line;
        EXPECT_TRUE(r["error"].is_string()) << line;
    }
    EXPECT_FALSE(d.quit_requested());
}

TEST(Driver, PlaysALevelToTheEndByTaps) {
    Driver d(rules_only());
    EXPECT_EQ(d.execute("start 1")["ok"], true);
    // Bounds the play; if the level is still open after 100 turns, the checks below the loop fail.
    for (int guard = 0; guard < 100; ++guard) {
        const ordered_json s = d.execute("state");
        if (s["level_complete"] == true) break;
        int id = -1;
        for (const auto& screw : s["screws"]) {
            if (screw["removed"] == true) continue;
            const auto& part = s["parts"][screw["part_id"].get<std::size_t>()];
            if (part["visible_now"] != true) continue;
            // No break is needed: several matching boxes would all set the same id.
            for (const auto& slot : s["slots"])
                if (slot["unlocked"] == true && slot["color_name"] == screw["color_name"]) id = screw["id"];
            if (id >= 0) break;
        }
        // A level that is not complete but offers no playable screw stops the test here, before a
        // tap with id -1.
        ASSERT_GE(id, 0);
        EXPECT_EQ(d.execute("tap " + std::to_string(id))["ok"], true);
    }
    const ordered_json s = d.execute("state");
    EXPECT_EQ(s["level_complete"], true);
    // Only screws with a matching open box were tapped, so these pinned values are the outcome of
    // level 1 without a wrong tap.
    EXPECT_EQ(s["money"], 115);
    EXPECT_EQ(s["completed_level_ids"], ordered_json::array({1}));
    EXPECT_EQ(s["message"], "Reward added, full debt paid, half rolls forward.");
    EXPECT_EQ(d.execute("next_level")["ok"], true);
    EXPECT_EQ(d.execute("state")["current_level"], 2);
}

TEST(Driver, SameLevelStartedTwiceGivesIdenticalState) {
    Driver d(rules_only());
    d.execute("start 77");
    // Taken before anything is changed. The whole answer is compared later, so whatever leaks
    // through a restart shows, such as the opened box or its debt.
    const ordered_json first = d.execute("state");
    d.execute("unlock 2");
    // Reports the unlock's sound, which a state lists once.
    d.execute("state");
    // Moves off the level, so that the second start has to set it up again from another one.
    d.execute("next");
    d.execute("start 77");
    EXPECT_EQ(d.execute("state"), first);
    // Equality alone would still hold if a key were missing from both states, so the names are
    // checked separately.
    for (const char* key : {"current_level", "money", "debt_balance", "moves", "base_reward",
                            "wrong_tap_penalty_total", "busy", "level_complete", "completed_level_ids",
                            "current_penalty", "next_level_debt_preview", "progress_text", "message",
                            "slots", "parts", "screws"})
        EXPECT_TRUE(first.contains(key)) << key;
}

// With a scene but no renderer: a click on a screw's projected centre takes it once the flight
// has been given time to land.
TEST(Driver, PointerCommandsPlayOnTheBoard) {
    Driver d(DriverOptions{});
    // No `start` is needed: the driver comes up with level 1 ready.
    ordered_json s = d.execute("state");
    ASSERT_TRUE(s.contains("board"));
    EXPECT_EQ(s["board"]["rotation"], ordered_json::array({0.0, -10.0, 0.0}));
    int id = -1;
    for (const auto& screw : s["screws"]) {
        // Removed screws need no check here, as nothing has been taken yet.
        if (s["parts"][screw["part_id"].get<std::size_t>()]["visible_now"] != true) continue;
        for (const auto& slot : s["slots"])
            if (slot["unlocked"] == true && slot["color_name"] == screw["color_name"]) id = screw["id"];
        if (id >= 0) break;
    }
    ASSERT_GE(id, 0);
    // A copy, because `s` is replaced by later states while the position belongs to this one.
    const auto xy = s["screws"][static_cast<std::size_t>(id)]["screen"];
    const std::string at = std::to_string(xy[0].get<double>()) + " " + std::to_string(xy[1].get<double>());
    EXPECT_EQ(d.execute("press " + at)["ok"], true);
    EXPECT_EQ(d.execute("release " + at)["ok"], true);
    s = d.execute("state");
    // The rules take the screw at the release, so it is already removed while its flight keeps the
    // game busy.
    EXPECT_EQ(s["busy"], true);
    EXPECT_EQ(s["screws"][static_cast<std::size_t>(id)]["removed"], true);
    EXPECT_EQ(d.execute("advance 0.5")["ok"], true);
    s = d.execute("state");
    EXPECT_EQ(s["busy"], false);
    EXPECT_EQ(s["moves"], 1);

    // A drag from an empty spot turns the board.
    d.execute("touch_press 540 1800");
    // A drag is given as a distance, the release as a position: 540 + 100 = 640.
    d.execute("touch_drag 100 0");
    d.execute("touch_release 640 1800");
    // The 100 units to the right add 16 to the starting angle of -10, which gives 6. The tolerance
    // allows for floating-point rounding.
    EXPECT_NEAR(d.execute("state")["board"]["rotation"][1].get<double>(), 6.0, 1e-4);

    // The projection follows the view size.
    EXPECT_EQ(d.execute("resize 540 960")["ok"], true);
    const auto half = d.execute("state")["screws"][0]["screen"];
    // A width of 0 must be refused, as must a move whose coordinate is not a number.
    EXPECT_EQ(d.execute("resize 0 960")["ok"], false);
    EXPECT_EQ(d.execute("move x 1")["ok"], false);
    // In the halved view, 540 is the full width, so the screw must be projected to the left of
    // that edge.
    EXPECT_LT(half[0].get<double>(), 540.0);
}

// The HUD of level 1 as the driver shows it, pinned: layout or text changes show here.
// Regenerate with KELBIX_UPDATE_GOLDEN=1 only for an intended change.
TEST(Driver, UiDumpOfLevelOneMatchesItsGolden) {
    Driver d(DriverOptions{});
    ASSERT_TRUE(d.setup_error().empty()) << d.setup_error();
    const ordered_json r = d.execute("ui");
    ASSERT_EQ(r["ok"], true);
    const std::string path = std::string(KELBIX_SOURCE_DIR) + "/tests/apps/golden/ui_level_1.json";
    // The temporary stream closes at the end of this statement, so the new file is complete before
    // it is read back. In such a run the comparison is made against what was just written.
    if (std::getenv("KELBIX_UPDATE_GOLDEN")) std::ofstream(path) << r["ui"].dump(1) << "\n";
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path;
    EXPECT_EQ(r["ui"], ordered_json::parse(in));
}

TEST(Driver, ClickPressesTheButtonWithThatText) {
    Driver d(DriverOptions{});
    EXPECT_EQ(d.execute("click Next \u203a")["ok"], true);
    EXPECT_EQ(d.execute("state")["current_level"], 2);
    EXPECT_EQ(d.execute("click Unlock -$100")["ok"], true);
    ordered_json s = d.execute("state");
    // Slots count from 0 and the message from 1, so slot 2 is Box 3.
    EXPECT_EQ(s["slots"][2]["unlocked"], true);
    EXPECT_EQ(s["message"], "Box 3 unlocked. +$100 debt.");
    EXPECT_EQ(s["complete_panel_visible"], false);
    // Hidden and unknown buttons are not found.
    EXPECT_EQ(d.execute("click Next Level")["ok"], false);
    // The same text worked a moment ago; once the box is open, no visible button carries it.
    EXPECT_EQ(d.execute("click Unlock -$100")["ok"], false);
    EXPECT_EQ(d.execute("click")["ok"], false);
    // Starting the level over also closes the box that was opened in it.
    EXPECT_EQ(d.execute("click \u21bb Redo")["ok"], true);
    EXPECT_EQ(d.execute("state")["slots"][2]["unlocked"], false);

    Driver rules(rules_only());
    EXPECT_EQ(rules.execute("click Packs")["ok"], false);
    EXPECT_EQ(rules.execute("ui")["ok"], false);
    EXPECT_EQ(rules.execute("screenshot /tmp/x.png")["ok"], false);
}

// The longest matching placeholder wins, and the text after one space is kept exactly.
TEST(Driver, TypeFillsTheInputByItsPlaceholder) {
    Driver d(DriverOptions{});
    engine::Control& root = d.host().ui()->root();
    auto* email = root.emplace_child<engine::TextInput>();
    email->set_placeholder("Email");
    auto* email_again = root.emplace_child<engine::TextInput>();
    email_again->set_placeholder("Email again");
    auto* hidden = root.emplace_child<engine::TextInput>();
    hidden->set_placeholder("Password");
    hidden->set_visible(false);

    // The rest of the line starts with both Email and Email again. The longer one is taken, then
    // one space as separator, so the second space and the trailing one stay in the text.
    EXPECT_EQ(d.execute("type Email again  two  spaces ")["ok"], true);
    EXPECT_EQ(email_again->text(), " two  spaces ");
    EXPECT_EQ(email->text(), "");
    EXPECT_EQ(d.execute("type Email a@b.c")["ok"], true);
    EXPECT_EQ(email->text(), "a@b.c");
    // A placeholder must be followed by a space, so Emailx does not count as Email with text after
    // it.
    EXPECT_EQ(d.execute("type Emailx y")["ok"], false);
    EXPECT_EQ(d.execute("type Password secret")["ok"], false);  // hidden inputs are not typed into
}

TEST(Driver, QuitEndsTheRun) {
    Driver d(rules_only());
    EXPECT_EQ(d.execute("quit")["ok"], true);
    // The command only raises a flag and still answers; whoever feeds the driver its lines has to
    // look at the flag and stop.
    EXPECT_TRUE(d.quit_requested());
}

TEST(Driver, CommandLineFlags) {
    DriverOptions o;
    std::string error;
    const char* good[] = {"kelbix-driver", "--user-dir", "/tmp/u", "--no-display", "--size", "540x960",
                          "--service-origin", "https://q.example", "--ca-file", "/tmp/ca.pem"};
    // The count of 10 is the program name, four flags with a value each, and --no-display, which
    // takes none.
    EXPECT_TRUE(parse_driver_args(10, const_cast<char**>(good), o, error)) << error;
    EXPECT_EQ(o.user_dir, "/tmp/u");
    EXPECT_EQ(o.service_origin, "https://q.example");
    EXPECT_EQ(o.ca_file, "/tmp/ca.pem");
    EXPECT_TRUE(o.no_display);
    EXPECT_EQ(o.width, 540);
    EXPECT_EQ(o.height, 960);
    const char* bad_size[] = {"kelbix-driver", "--size", "big"};
    EXPECT_FALSE(parse_driver_args(3, const_cast<char**>(bad_size), o, error));
    // With a count of 2 the flag comes last and has no value, which must be reported as an error.
    const char* missing[] = {"kelbix-driver", "--user-dir"};
    EXPECT_FALSE(parse_driver_args(2, const_cast<char**>(missing), o, error));
    const char* unknown[] = {"kelbix-driver", "--fast"};
    EXPECT_FALSE(parse_driver_args(2, const_cast<char**>(unknown), o, error));
}

TEST(Driver, OfflineRunShowsTheServiceStateAndIsIdle) {
    const testing::TempFolder dir("kelbix-driver");
    DriverOptions o = rules_only();
    // A folder of its own keeps the device id written by this run away from other runs.
    o.user_dir = dir.path();
    Driver d(o);
    EXPECT_EQ(d.execute("wait_idle")["ok"], true);
    // The wait takes at most one number, which may not be negative; 301 is above the longest wait
    // accepted.
    for (const char* bad : {"wait_idle x", "wait_idle -1", "wait_idle 1 2", "wait_idle 301"})
        EXPECT_EQ(d.execute(bad)["ok"], false) << bad;
    const ordered_json s = d.execute("state");
    EXPECT_EQ(s["qw_token_present"], false);
    EXPECT_EQ(s["qw_last_status"], "Offline/local mode");
    EXPECT_EQ(s["qw_pending_request"], "");
    EXPECT_EQ(s["qw_download_queue"], ordered_json::array());
    EXPECT_EQ(s["qw_use_query_routes"], false);
    EXPECT_EQ(s["opened_urls"], ordered_json::array());
    // The id file is made even though the run is offline and has no display.
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/quarrow_device_id.txt"));
}

// A loopback port with nothing listening: the refusal comes back at once, in real time.
TEST(Driver, WaitIdleDeliversRealAnswers) {
    const testing::RawSocket refusing(false);
    // Port 0 would mean that no port was obtained, and the origin built from it would be useless.
    ASSERT_GT(refusing.port(), 0);
    const std::string origin = refusing.origin();

    const testing::TempFolder dir("kelbix-driver");
    DriverOptions o = rules_only();
    o.user_dir = dir.path();
    o.service_origin = origin;
    Driver d(o);
    // No command asks for the health request: setting an origin is enough to send it. The wait
    // returns once its outcome has been delivered, so the state below already shows it.
    EXPECT_EQ(d.execute("wait_idle 10")["ok"], true);
    const ordered_json s = d.execute("state");
    EXPECT_EQ(s["qw_last_url"], origin + "/quarrow/api/v1/health");
    EXPECT_EQ(s["qw_last_status"], "Cannot connect to server. URL: " + origin + "/quarrow/api/v1/health");
    // No HTTP answer arrived, so the code stays 0 and the failure is told by the status text
    // alone.
    EXPECT_EQ(s["qw_last_http_code"], 0);
    EXPECT_EQ(s["message"], "Cannot connect to server");
}

}  // namespace
}  // namespace kelbix
