/*
 * Works the settings screen through the driver's text commands and compares each change in three
 * places: the `state` answer, the texts on the open screen and the file in the user folder. The
 * drivers of one test share a temporary user folder, so a second driver starts from what the first
 * has saved. That is how the tests show that a setting lasts into the next run and that a damaged
 * file is replaced without being lost. The last test instead compares the corner button's
 * rectangle with measured text widths over several view shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/driver/driver.h"
#include "engine/io/file_system.h"
#include "engine/render/font_library.h"
#include "engine/render/font_text_measurer.h"
#include "game/colour_marks.h"
#include "tests/apps/ui_tree.h"
#include "tests/support/temp_folder.h"

namespace kelbix {
namespace {

using nlohmann::ordered_json;
using testing::find_ui_node;
using testing::shown_texts;

std::optional<std::string> read_file(const std::string& path) { return engine::FileSystem{}.read_text(path); }

// The texts in the order the screen shows them. Tests compare the whole list, so an added, missing
// or moved label fails. The minus is U+2212, not a hyphen, and click commands must use the same
// character.
std::vector<std::string> settings_screen(const std::string& sound, int volume, const std::string& marks) {
    return {"Settings", "Sound: " + sound, "Volume \u2212", "Volume " + std::to_string(volume) + "%",
            "Volume +", "Colour marks: " + marks, "Close"};
}

// The folder is a member, so it outlives the drivers made inside a test body.
class SettingsDriver : public ::testing::Test {
protected:
    DriverOptions options() const {
        DriverOptions o;
        o.user_dir = folder.path();
        return o;
    }
    std::string settings_path() const { return folder.path() + "/" + Settings::FILE_NAME; }
    std::string progress_path() const { return folder.path() + "/" + Main::SAVE_FILE_NAME; }

    // The text of the box's label while the box is open.
    static std::string box_label(Driver& d, int box) {
        // The label is the first text under the box's node; a box that shows no text gives an
        // empty string.
        const std::vector<std::string> texts = shown_texts(d, "Box" + std::to_string(box));
        return texts.empty() ? "" : texts.front();
    }

    testing::TempFolder folder{"kelbix-settings-driver"};
    const ColourMarks marks{};
};

TEST_F(SettingsDriver, EachPressChangesWritesAndRedraws) {
    Driver d(options());
    ASSERT_TRUE(d.setup_error().empty()) << d.setup_error();
    // A start-up alone writes no settings file; the first press creates it.
    EXPECT_FALSE(std::filesystem::exists(settings_path()));
    EXPECT_EQ(d.execute("state")["settings"],
              (ordered_json{{"sound", true}, {"volume", 80}, {"colour_marks", false}}));
    // The progress file does exist after start-up. This copy is compared at the end to show that
    // no press touched it.
    const std::optional<std::string> progress = read_file(progress_path());
    ASSERT_TRUE(progress.has_value());

    ASSERT_EQ(d.execute("click Settings")["ok"], true);
    EXPECT_EQ(shown_texts(d, "ContentMenu"), settings_screen("On", 80, "Off"));

    struct Step {
        const char* click;
        bool sound;
        int volume;
        bool marks;
    };
    // Each row names a button by the text it has at that moment, then the settings expected after
    // the press. "Sound: On" in the first row has become "Sound: Off" by the sixth. The volume
    // goes 80, 90, 100, 90 and can be changed while the sound is off.
    const Step steps[] = {
        {"Sound: On", false, 80, false},      {"Volume +", false, 90, false},
        {"Volume +", false, 100, false},      {"Colour marks: Off", false, 100, true},
        {"Volume \u2212", false, 90, true},   {"Sound: Off", true, 90, true},
        {"Colour marks: On", true, 90, false}, {"Colour marks: Off", true, 90, true},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(d.execute(std::string("click ") + step.click)["ok"], true) << step.click;
        d.execute("advance 0.05");
        const ordered_json expected{{"sound", step.sound}, {"volume", step.volume}, {"colour_marks", step.marks}};
        EXPECT_EQ(d.execute("state")["settings"], expected) << step.click;
        EXPECT_EQ(shown_texts(d, "ContentMenu"),
                  settings_screen(step.sound ? "On" : "Off", step.volume, step.marks ? "On" : "Off"))
            << step.click;
        const std::string file = read_file(settings_path()).value_or("");
        EXPECT_NE(file.find("enabled=" + std::to_string(step.sound ? 1 : 0) + "\n"), std::string::npos) << file;
        // The newline is part of the search so that a shorter number cannot match the start of a
        // longer one, as "volume=10" would in "volume=100".
        EXPECT_NE(file.find("volume=" + std::to_string(step.volume) + "\n"), std::string::npos) << file;
        EXPECT_NE(file.find("colour_marks=" + std::to_string(step.marks ? 1 : 0) + "\n"), std::string::npos) << file;
    }
    // The settings never reach the progress file.
    EXPECT_EQ(read_file(progress_path()), progress);

    ASSERT_EQ(d.execute("click Close")["ok"], true);
    EXPECT_TRUE(shown_texts(d, "ContentMenu").empty());
}

// From the default of 80, two presses reach 100 and the third is refused. Ten presses then go from
// 100 down to 0, and the eleventh is refused.
TEST_F(SettingsDriver, VolumeButtonsStopAtTheEnds) {
    Driver d(options());
    ASSERT_EQ(d.execute("click Settings")["ok"], true);
    EXPECT_EQ(d.execute("click Volume +")["ok"], true);
    EXPECT_EQ(d.execute("click Volume +")["ok"], true);
    EXPECT_EQ(d.execute("click Volume +")["ok"], false);
    EXPECT_EQ(d.execute("state")["settings"]["volume"], 100);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(d.execute("click Volume \u2212")["ok"], true) << i;
    EXPECT_EQ(d.execute("click Volume \u2212")["ok"], false);
    EXPECT_EQ(d.execute("state")["settings"]["volume"], 0);
    // Entry 3 is the volume reading, after the title, the sound button and the minus button.
    EXPECT_EQ(shown_texts(d, "ContentMenu")[3], "Volume 0%");
}

TEST_F(SettingsDriver, MarksFollowTheSettingOnScrewsAndBoxesAndComeBackNextRun) {
    {
        Driver d(options());
        d.execute("start 30");
        // Kept to compare with the state after the switch: same level and same moves mean the
        // marks changed in the running game.
        const ordered_json off = d.execute("state");
        for (const auto& s : off["screws"]) EXPECT_EQ(s["mark"], "");
        for (const auto& s : off["slots"]) EXPECT_EQ(s["mark"], "");
        const std::string colour = off["slots"][0]["color_name"];
        ASSERT_FALSE(colour.empty());
        EXPECT_EQ(box_label(d, 0), colour);

        d.execute("click Settings");
        ASSERT_EQ(d.execute("click Colour marks: Off")["ok"], true);
        const ordered_json on = d.execute("state");
        EXPECT_EQ(on["current_level"], 30);  // no restart
        EXPECT_EQ(on["moves"], off["moves"]);
        for (const auto& s : on["screws"])
            EXPECT_EQ(s["mark"], marks.mark_for_colour(s["color_name"].get<std::string>()));
        const std::string mark = marks.mark_for_colour(colour);
        EXPECT_EQ(on["slots"][0]["mark"], mark);
        // With marks on, the label is the mark's glyph, a space and the colour name; with them off
        // it was the name alone.
        EXPECT_EQ(box_label(d, 0), marks.glyph_for_mark(mark) + " " + colour);
        // Closed boxes keep their "+".
        EXPECT_EQ(on["slots"][3]["mark"], "");
        EXPECT_EQ(box_label(d, 3), "+");
    }
    // The first driver ended with its block. This one has only the saved files to go by, and must
    // resume level 30 with the marks already on, with no click.
    Driver again(options());
    const ordered_json s = again.execute("state");
    EXPECT_EQ(s["current_level"], 30);
    EXPECT_EQ(s["settings"]["colour_marks"], true);
    for (const auto& screw : s["screws"])
        EXPECT_EQ(screw["mark"], marks.mark_for_colour(screw["color_name"].get<std::string>()));
    const std::string colour = s["slots"][1]["color_name"];
    EXPECT_EQ(box_label(again, 1), marks.glyph_for_mark(marks.mark_for_colour(colour)) + " " + colour);
}

TEST_F(SettingsDriver, ADamagedFileGivesTheDefaultsAndIsKeptAside) {
    // The list is never closed, so the text cannot be parsed. Binary mode keeps the bytes as given
    // for the exact comparisons below.
    const std::string damaged = "[sound]\nvolume=[10,\n";
    std::ofstream(settings_path(), std::ios::binary) << damaged;
    Driver d(options());
    EXPECT_EQ(d.execute("state")["settings"],
              (ordered_json{{"sound", true}, {"volume", 80}, {"colour_marks", false}}));
    // The damaged text is kept byte for byte under the settings file's name with ".bad" added.
    EXPECT_EQ(read_file(settings_path() + ".bad"), damaged);
    d.execute("click Settings");
    ASSERT_EQ(d.execute("click Volume +")["ok"], true);
    // `d` is still alive, so the 90 read here (the default 80 plus one press) was written at the
    // press and not when the driver ended. The copy set aside must survive that write.
    Driver again(options());
    EXPECT_EQ(again.execute("state")["settings"]["volume"], 90);
    EXPECT_EQ(read_file(settings_path() + ".bad"), damaged);
}


// The corner button stays on screen and clear of the longest title line at every view shape.
TEST_F(SettingsDriver, SettingsButtonFitsBesideTheTitleAtEveryViewSize) {
    std::string error;
    const auto fonts = engine::FontLibrary::create("DejaVu Sans", &error);
    ASSERT_TRUE(fonts) << error;
    const engine::FontTextMeasurer measurer(*fonts);
    Driver d(options());
    // Upright, tall and narrow, wide and square views, so that both width and height get to be the
    // limiting side.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1080, 1920}, {540, 960}, {480, 1000}, {720, 1600},
                                                              {1920, 1080}, {2400, 1080}, {800, 800}}) {
        ASSERT_EQ(d.execute("resize " + std::to_string(w) + " " + std::to_string(h))["ok"], true);
        const ordered_json ui = d.execute("ui")["ui"];
        const ordered_json* button = find_ui_node(ui, "SettingsButton");
        ASSERT_NE(button, nullptr);
        const auto& r = (*button)["rect"];  // x, y, width, height
        const float x = r[0], y = r[1], bw = r[2], bh = r[3];
        EXPECT_GE(x, 0.0f) << w << "x" << h;
        EXPECT_GE(y, 0.0f) << w << "x" << h;
        EXPECT_LE(x + bw, static_cast<float>(w)) << w << "x" << h;
        EXPECT_LE(y + bh, static_cast<float>(h)) << w << "x" << h;
        // The layout is designed for 540 by 960 and scaled by the smaller ratio. For 2400 by 1080
        // these are about 4.44 and 1.125, so 1.125 is used; for 480 by 1000 the width decides,
        // with about 0.89.
        const float scale = std::min(static_cast<float>(w) / 540.0f, static_cast<float>(h) / 960.0f);
        // The button must hold its word at size 13 plus 12 design units of room, all scaled to the
        // view.
        EXPECT_GE(bw, (measurer.measure("Settings", 13.0f) + 12.0f) * scale) << w << "x" << h;
        const float title = measurer.measure("LEVEL 200  \u2022  Moves 9999", 20.0f) * scale;
        // The title is centred, so its right end is half the view plus half its own width, and
        // that must fall left of the button.
        EXPECT_LT(static_cast<float>(w) / 2.0f + title / 2.0f, x) << w << "x" << h;
    }
}

}  // namespace
}  // namespace kelbix
