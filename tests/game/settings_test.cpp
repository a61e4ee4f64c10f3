/*
 * Checks how settings turn into text and back, and what becomes of text that is odd or damaged.
 * The text tests need no disk: parse gives an empty optional for text it refuses, while a readable
 * but odd value costs only its own key. The file tests save and load in a temporary folder made
 * for each test, then read the disk directly to see what was left there. Most checks compare whole
 * Settings objects, so they lean on operator== to notice a difference in one field.
 */
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/file_system.h"
#include "game/settings.h"
#include "tests/support/temp_folder.h"

namespace kelbix {
namespace {

std::optional<std::string> read_file(const std::string& path) { return engine::FileSystem{}.read_text(path); }

// Goes through the setters, so rounding and clamping apply here too. Callers pass multiples of ten
// from 0 to 100, which come out unchanged and can serve as expected values.
Settings make(bool sound, int volume, bool marks) {
    Settings s;
    s.set_sound(sound);
    s.set_volume(volume);
    s.set_colour_marks(marks);
    return s;
}

TEST(Settings, DefaultsAreSoundOnAtEightyWithoutMarks) {
    const Settings s;
    EXPECT_TRUE(s.sound());
    EXPECT_EQ(s.volume(), 80);
    EXPECT_FALSE(s.colour_marks());
}

TEST(Settings, TextHasTheProgressFileLayout) {
    // Compares the exact text, so a change in key order, blank lines or the 0/1 form fails here
    // even if parse could still read it.
    EXPECT_EQ(make(false, 30, true).serialize(),
              "[sound]\n\nenabled=0\nvolume=30\n\n[display]\n\ncolour_marks=1\n");
}

TEST(Settings, EveryCombinationSurvivesTheText) {
    for (bool sound : {false, true})
        for (int volume = 0; volume <= 100; volume += 10)
            for (bool marks : {false, true}) {
                const Settings s = make(sound, volume, marks);
                EXPECT_EQ(Settings::parse(s.serialize()), s) << s.serialize();
            }
}

TEST(Settings, VolumeStaysWithinItsStepsAndBounds) {
    struct Case {
        int set;
        int steps;
        int expected;
    };
    // One step is ten: 80 with -3 gives 50. With no steps the rounding shows alone, 84 going to 80
    // and 85 up to 90. Twenty steps from 50 stop at 100.
    const Case cases[] = {
        {80, 1, 90}, {90, 1, 100}, {100, 1, 100}, {10, -1, 0}, {0, -1, 0}, {80, -3, 50},
        {84, 0, 80}, {85, 0, 90}, {-40, 0, 0},   {250, 0, 100}, {50, 20, 100},
    };
    for (const Case& c : cases) {
        Settings s;
        s.set_volume(c.set);
        s.step_volume(c.steps);
        EXPECT_EQ(s.volume(), c.expected) << c.set << " " << c.steps;
    }
}

// Readable text with odd values: each key falls back on its own; the others still load.
TEST(Settings, OddValuesFallBackKeyByKey) {
    struct Case {
        const char* text;
        bool sound;
        int volume;
        bool marks;
    };
    // A flag of 2 or a quoted value gives the default, but a whole number out of range is clamped:
    // 9999999999 becomes 100 and -5 becomes 0.
    const Case cases[] = {
        {"", true, 80, false},
        {"[display]\ncolour_marks=1\n", true, 80, true},
        {"[sound]\nenabled=0\n", false, 80, false},
        {"[sound]\nenabled=2\nvolume=40\n", true, 40, false},
        {"[sound]\nenabled=\"off\"\nvolume=\"loud\"\n[display]\ncolour_marks=[1]\n", true, 80, false},
        {"[sound]\nvolume=9999999999\n", true, 100, false},
        {"[sound]\nvolume=-5\n", true, 0, false},
        {"[sound]\nvolume=37\n", true, 40, false},
        {"[other]\nenabled=0\n[display]\ncolour_marks=0\n", true, 80, false},
    };
    for (const Case& c : cases) {
        const std::optional<Settings> s = Settings::parse(c.text);
        ASSERT_TRUE(s.has_value()) << c.text;
        EXPECT_EQ(*s, make(c.sound, c.volume, c.marks)) << c.text;
    }
}

TEST(Settings, TextOutsideTheSyntaxIsRefused) {
    // These break the syntax itself: a key before any section, an unclosed header, spaces around
    // the equals sign, a letter O inside a number, and JSON.
    for (const char* text : {"volume=40\n", "[sound\nenabled=1\n", "[sound]\nenabled = 1\n", "[sound]\nvolume=4O\n",
                             "{\"sound\": true}"})
        EXPECT_FALSE(Settings::parse(text).has_value()) << text;
}

class SettingsFile : public ::testing::Test {
protected:
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // test goes on.
    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    testing::TempFolder folder{"kelbix-settings"};
    engine::FileSystem files;
    // Built from folder, so it must stay declared after it.
    const std::string path = folder.path() + "/" + Settings::FILE_NAME;
};

TEST_F(SettingsFile, SavedSettingsLoadBack) {
    const Settings s = make(false, 20, true);
    ASSERT_TRUE(s.save(&files, path));
    EXPECT_EQ(read_file(path), s.serialize());
    EXPECT_EQ(Settings::load(&files, path), s);
    EXPECT_FALSE(files.exists(path + ".bad"));
}

TEST_F(SettingsFile, MissingFileGivesTheDefaults) {
    EXPECT_EQ(Settings::load(&files, path), Settings{});
    EXPECT_FALSE(files.exists(path));
    EXPECT_FALSE(files.exists(path + ".bad"));
}

TEST_F(SettingsFile, DamagedFileGivesTheDefaultsAndIsKeptAside) {
    // The sound line is readable, yet the load below gives sound on: one syntax error discards the
    // whole file, not just its key.
    const std::string damaged = "[sound]\nenabled=0\nvolume=\"unterminated\n";
    write(damaged);
    EXPECT_EQ(Settings::load(&files, path), Settings{});
    EXPECT_EQ(read_file(path + ".bad"), damaged);

    // The next write replaces the damaged file and leaves the copy alone.
    ASSERT_TRUE(make(true, 60, true).save(&files, path));
    EXPECT_EQ(Settings::load(&files, path), make(true, 60, true));
    EXPECT_EQ(read_file(path + ".bad"), damaged);
}

TEST_F(SettingsFile, WithoutFilesNothingIsReadOrWritten) {
    // Differs from the defaults in all three values, so getting the defaults back proves the file
    // was not read.
    write(make(false, 0, true).serialize());
    EXPECT_EQ(Settings::load(nullptr, path), Settings{});
    EXPECT_FALSE(make(false, 10, false).save(nullptr, path));
    EXPECT_EQ(read_file(path), make(false, 0, true).serialize());
}

}  // namespace
}  // namespace kelbix
