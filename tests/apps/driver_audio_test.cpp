/*
 * Drives the game by text commands and checks which sounds its state names, then which samples
 * reach the audio output. The naming tests compare the sounds_played list of a `state` answer with
 * what the tap, unlock, click or key press before it should cause. A `state` empties that list, so
 * the order of commands and reads matters. The output tests turn audio on and steer SDL by
 * environment variables, once to its disk driver, whose file is read back, and once to an output
 * that does not exist. The helpers choose the screw to tap from the state alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "apps/driver/driver.h"
#include "tests/support/temp_folder.h"

namespace kelbix {
namespace {

using nlohmann::ordered_json;
using Names = std::vector<std::string>;

DriverOptions rules_only() {
    DriverOptions o;
    o.no_display = true;
    return o;
}

// Index of the open box a screw of this colour goes to (the lowest), or -1.
int box_for(const ordered_json& state, const ordered_json& color) {
    for (const auto& slot : state["slots"])
        if (slot["unlocked"] == true && slot["color_name"] == color) return slot["index"];
    return -1;
}

// An exposed remaining screw for which an open box exists (`matching`), or for which none does.
int exposed_screw(const ordered_json& state, bool matching) {
    for (const auto& screw : state["screws"]) {
        if (screw["removed"] == true) continue;
        // A part_id is used as the position of its part in the list. Screws on parts that are not
        // visible now are passed over.
        if (state["parts"][screw["part_id"].get<std::size_t>()]["visible_now"] != true) continue;
        // One comparison serves both searches: with `matching` false, a result of -1 from box_for
        // is what selects the screw.
        if ((box_for(state, screw["color_name"]) >= 0) == matching) return screw["id"];
    }
    return -1;
}

int count_of(const Names& names, const std::string& name) {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

TEST(DriverSounds, EveryMoveOfALevelListsItsSoundsOnceInTheNextState) {
    Driver d(rules_only());
    ASSERT_EQ(d.execute("start 1")["ok"], true);
    ordered_json before = d.execute("state");
    EXPECT_EQ(before["sounds_played"], ordered_json::array());
    bool saw_fill = false;
    bool saw_fall = false;
    // The guard bounds the loop, so a level that never completes fails the check after it instead
    // of hanging the test.
    for (int guard = 0; guard < 100 && before["level_complete"] != true; ++guard) {
        const int id = exposed_screw(before, true);
        ASSERT_GE(id, 0);
        // The screw's id doubles as its position in the list. Both references point into `before`,
        // so they are good only until it is replaced at the end of the turn.
        const auto& screw = before["screws"][static_cast<std::size_t>(id)];
        const auto& box = before["slots"][static_cast<std::size_t>(box_for(before, screw["color_name"]))];
        // Worked out before the tap, from the old count: a box of capacity 3 holding 2 gives 2 + 1
        // >= 3 and fills, one holding 1 does not.
        const bool fills = box["filled"].get<int>() + 1 >= box["capacity"].get<int>();
        ASSERT_EQ(d.execute("tap " + std::to_string(id))["ok"], true);
        const ordered_json after = d.execute("state");
        int fallen = 0;
        // Only parts that went from present to removed during this tap count; those that fell
        // earlier are removed in both states.
        for (std::size_t p = 0; p < after["parts"].size(); ++p)
            if (after["parts"][p]["removed"] == true && before["parts"][p]["removed"] != true) ++fallen;
        const Names played = after["sounds_played"];
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played.front(), "screw_taken");
        EXPECT_EQ(count_of(played, "screw_taken"), 1);
        EXPECT_EQ(count_of(played, "box_filled"), fills ? 1 : 0) << "tap " << id;
        EXPECT_EQ(count_of(played, "panel_fall"), fallen) << "tap " << id;
        EXPECT_EQ(count_of(played, "level_cleared"), after["level_complete"] == true ? 1 : 0);
        // The total shuts out names not counted above: a tap that fills a box and drops two parts
        // without ending the level must list 1 + 1 + 2 + 0 = 4.
        EXPECT_EQ(played.size(), static_cast<std::size_t>(1 + (fills ? 1 : 0) + fallen +
                                                          (after["level_complete"] == true ? 1 : 0)));
        // Without these two flags the test would also pass on a level where no box fills or no
        // part falls.
        saw_fill = saw_fill || fills;
        saw_fall = saw_fall || fallen > 0;
        before = after;
    }
    EXPECT_EQ(before["level_complete"], true);
    EXPECT_TRUE(saw_fill && saw_fall) << "the level exercised every sound of a move";
    // A state lists only what started since the one before.
    EXPECT_EQ(d.execute("state")["sounds_played"], ordered_json::array());
}

TEST(DriverSounds, WrongTapsUnlocksAndButtonsNameTheirSounds) {
    DriverOptions o;  // with the interface, for the buttons
    Driver d(o);
    // The first level with an exposed screw that no open box takes.
    int wrong = -1;
    // The driver stays on the level where the search stops, and the cases below play on it. The
    // search reads a state last, so the first case starts with an empty sound list.
    for (int level = 1; level <= 30 && wrong < 0; ++level) {
        d.execute("start " + std::to_string(level));
        wrong = exposed_screw(d.execute("state"), false);
    }
    ASSERT_GE(wrong, 0);
    struct Case {
        std::string command;
        Names expected;
    };
    // The cases share one game and their order counts: the second `unlock 2` finds the box already
    // open, so it is accepted without a sound, and Return presses what Tab has just focused.
    const Case cases[] = {
        {"tap " + std::to_string(wrong), {"wrong_tap"}},
        {"unlock 2", {"box_opened"}},
        {"unlock 2", {}},
        {"click Unlock -$200", {"button", "box_opened"}},
        {"click Packs", {"button"}},
        // A button pressed from the keyboard clicks like one pressed by the pointer.
        {"key Tab", {}},
        {"key Return", {"button"}},
        {"advance 1", {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(d.execute(c.command)["ok"], true) << c.command;
        EXPECT_EQ(d.execute("state")["sounds_played"].get<Names>(), c.expected) << c.command;
    }
}

TEST(DriverSounds, AudioIsOffUnlessAskedFor) {
    DriverOptions o;
    std::string error;
    const char* none[] = {"kelbix-driver"};
    // The count includes the program name, so 1 means no flags. The cast drops const from string
    // literals, so the parser must not write to them.
    ASSERT_TRUE(parse_driver_args(1, const_cast<char**>(none), o, error));
    EXPECT_FALSE(o.audio);
    const char* with_audio[] = {"kelbix-driver", "--no-display", "--audio"};
    ASSERT_TRUE(parse_driver_args(3, const_cast<char**>(with_audio), o, error)) << error;
    EXPECT_TRUE(o.audio);
}

// What SDL's disk driver wrote: 48 kHz stereo 16-bit samples.
std::vector<std::int16_t> read_samples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An odd last byte is dropped: 7 bytes give 3 samples, and 6 bytes are copied.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
}

std::uintmax_t size_of(const std::string& path) {
    // With an error code, a file that is not there yet counts as 0 bytes instead of throwing.
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : n;
}

TEST(DriverSounds, WithAudioATapIsHeardUnlessMutedOrAtZeroVolume) {
    struct Case {
        const char* what;
        // Pressed on the Settings screen before the tap.
        std::vector<std::string> clicks;
        int percent;
        bool audible;
    };
    // Seven presses lead from 80 to 10, and an eighth to 0.
    const std::vector<std::string> down_to_10(7, "Volume \u2212");
    std::vector<std::string> down_to_0 = down_to_10;
    down_to_0.push_back("Volume \u2212");
    // Muting leaves the volume at 80, so the silence of that case comes from the switch and not
    // from the level.
    const Case cases[] = {
        {"default volume", {}, SoundBoard::DEFAULT_VOLUME_PERCENT, true},
        {"lowest step", down_to_10, 10, true},
        {"volume 0", down_to_0, 0, false},
        {"muted", {"Sound: On"}, 80, false},
    };
    // 48000 frames of 2 channels of 2 bytes are 192000 bytes a second; the waits below ask for
    // half of that, 96000.
    constexpr std::uintmax_t BYTES_PER_SECOND = 48000 * 2 * 2;
    for (const Case& c : cases) {
        const testing::TempFolder dir("kelbix-driver-audio");
        const std::string file = dir.path() + "/out.raw";
        // Both variables must be set before the driver opens its audio. The new folder in each
        // turn keeps one case's samples out of the next.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        // Declared outside the inner block because the file is read only after the driver is
        // destroyed, and the offset is still needed then.
        std::uintmax_t at_tap = 0;
        {
            DriverOptions o;  // with the interface, for the Settings screen
            o.audio = true;
            Driver d(o);
            ASSERT_EQ(d.execute("start 1")["ok"], true);
            ASSERT_EQ(d.execute("click Settings")["ok"], true);
            for (const std::string& text : c.clicks) ASSERT_EQ(d.execute("click " + text)["ok"], true) << text;
            ASSERT_EQ(d.execute("click Close")["ok"], true);
            EXPECT_EQ(d.execute("state")["settings"]["volume"], c.percent) << c.what;
            // The disk driver writes in real time: let the buttons' clicks play out first (bounded),
            // so only what follows the tap is judged.
            const auto wait_for = [&](std::uintmax_t bytes) {
                // Running out of time is no failure here; the size check after the block reports a
                // file that stayed too short.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (size_of(file) < bytes && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            };
            wait_for(size_of(file) + BYTES_PER_SECOND / 2);
            const int id = exposed_screw(d.execute("state"), true);
            ASSERT_GE(id, 0);
            // Measured before the tap, so the samples of its sound cannot lie ahead of this
            // offset.
            at_tap = size_of(file);
            ASSERT_EQ(d.execute("tap " + std::to_string(id))["ok"], true);
            wait_for(at_tap + BYTES_PER_SECOND / 2);
        }
        const std::vector<std::int16_t> samples = read_samples(file);
        // Without this check an empty tail would give a peak of 0 and pass as silence.
        ASSERT_GE(samples.size() * 2, at_tap + BYTES_PER_SECOND / 2) << c.what << ": the device wrote too little";
        int peak = 0;
        // Turns a byte offset into a sample index: byte 96000 is sample 48000.
        for (std::size_t i = at_tap / 2; i < samples.size(); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        // The bar is an eighth of full scale at that volume: 3276 at 80 percent, 409 at 10.
        // Silence must be exactly 0.
        if (c.audible)
            EXPECT_GT(peak, 32767 * c.percent / 100 / 8) << c.what;
        else
            EXPECT_EQ(peak, 0) << c.what;
    }
}

TEST(DriverSounds, WithoutAnAudioOutputTheGamePlaysOnSilently) {
    // Replaces the disk driver that an earlier test may have left set in this process.
    setenv("SDL_AUDIODRIVER", "no-such-output", 1);
    DriverOptions o = rules_only();
    o.audio = true;
    Driver d(o);
    EXPECT_EQ(d.setup_error(), "");
    ASSERT_EQ(d.execute("start 1")["ok"], true);
    const int id = exposed_screw(d.execute("state"), true);
    ASSERT_EQ(d.execute("tap " + std::to_string(id))["ok"], true);
    const ordered_json s = d.execute("state");
    EXPECT_EQ(s["moves"], 1);
    // The name is listed though no output exists, so the list does not depend on a working device.
    EXPECT_EQ(s["sounds_played"][0], "screw_taken");
}

}  // namespace
}  // namespace kelbix
