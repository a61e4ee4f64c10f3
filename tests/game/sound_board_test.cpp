/*
 * Checks which sounds the game asks for and what the board then makes audible. Rule tests act on a
 * small level and read the list of names the board keeps, which stands in for listening. Output
 * tests connect the board to a mixer that moves on only when a test renders it, so loudness can be
 * measured without waiting or hardware. Clip tests look at the generated samples directly, and
 * button tests send pointer events through a complete host. Because the name list accumulates,
 * tests clear it before the part they want to judge.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "apps/host/game_host.h"
#include "engine/audio/mixed_output.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_root.h"
#include "tests/game/game_fixture.h"
#include "tests/support/fixed_measurer.h"

namespace kelbix::testing {
namespace {

using Names = std::vector<std::string>;

// The rules on a small board of our own: an outer panel with two red screws covering one with a
// blue screw, and an outer panel with a green one. Box 0 takes red, box 1 yellow; 2 and 3 closed.
class SoundTriggers : public RulesTest {
protected:
    // The cases share one game, so what an earlier case left behind is undone here. Screws are
    // numbered across panels in build order: 0 and 1 are red, 2 is the covered blue one, 3 is
    // green.
    void reset() {
        game.busy = false;
        game.level_complete = false;
        build_board({{-1, {"Red", "Red"}}, {0, {"Blue"}}, {-1, {"Green"}}});
        set_box(0, true, "Red", 3);
        set_box(1, true, "Yellow", 3);
        set_box(2, false, "", 3);
        set_box(3, false, "", 3);
        // Comes last, so that nothing played while the board is set up counts towards a case.
        game.sound_board.clear_sounds_played();
    }
};

TEST_F(SoundTriggers, EachEventOfPlayNamesItsSound) {
    struct Case {
        const char* what;
        std::function<void()> act;
        Names expected;
    };
    // The actions run later, after reset, so a case can still adjust the fresh board before it
    // taps. Expected names are in playing order; an empty list means the event must stay silent.
    const Case cases[] = {
        {"a screw taken into a box with room", [&] { game._attempt_remove_screw(0); }, {"screw_taken"}},
        {"a screw that fills its box",
         [&] {
             // Leaves room for a single screw, so the next one taken also fills the box.
             set_box(0, true, "Red", 1);
             game._attempt_remove_screw(0);
         },
         {"screw_taken", "box_filled"}},
        {"the last screw of a panel",
         [&] {
             game._attempt_remove_screw(0);
             game._attempt_remove_screw(1);
         },
         {"screw_taken", "screw_taken", "panel_fall"}},
        {"a screw no open box takes", [&] { game._attempt_remove_screw(3); }, {"wrong_tap"}},
        {"a covered screw", [&] { game._attempt_remove_screw(2); }, {}},
        {"a removed screw",
         [&] {
             game._attempt_remove_screw(0);
             game._attempt_remove_screw(0);
         },
         {"screw_taken"}},
        {"a tap and an unlock during a move",
         [&] {
             game.busy = true;
             game._attempt_remove_screw(0);
             game._on_unlock_slot(2);
         },
         {}},
        {"a closed box opened, then opened again, and an open one",
         [&] {
             // Only the first call finds a closed box. The second meets the box just opened and
             // the third one that reset opened, so a single name is expected.
             game._on_unlock_slot(2);
             game._on_unlock_slot(2);
             game._on_unlock_slot(0);
         },
         {"box_opened"}},
        {"the last screw of the level",
         [&] {
             // Replaces the board with a single screw, so one tap takes the screw, drops the panel
             // and clears the level, in that order.
             build_board({{-1, {"Red"}}});
             game._attempt_remove_screw(0);
         },
         {"screw_taken", "panel_fall", "level_cleared"}},
        {"a tap after the level is over",
         [&] {
             game.level_complete = true;
             game._attempt_remove_screw(0);
         },
         {}},
        {"a level start", [&] { game._start_level(2); }, {}},
    };
    for (const Case& c : cases) {
        reset();
        c.act();
        EXPECT_EQ(game.sound_board.sounds_played(), c.expected) << c.what;
    }
}

TEST(SoundBoard, StartsOnAtEightyPercentAndKeepsVolumeInSteps) {
    SoundBoard board;
    EXPECT_TRUE(board.enabled());
    EXPECT_EQ(board.volume_percent(), 80);
    // Values are clamped to 0 to 100 and rounded to the nearest ten, with halves going up: 44
    // gives 40, 45 gives 50, and 4 gives 0.
    const std::pair<int, int> cases[] = {{0, 0}, {100, 100}, {30, 30}, {44, 40}, {45, 50},
                                         {96, 100}, {-20, 0}, {250, 100}, {4, 0}};
    for (const auto& [asked, kept] : cases) {
        board.set_volume_percent(asked);
        EXPECT_EQ(board.volume_percent(), kept) << asked;
    }
}

TEST(SoundBoard, KeepsOnlyTheLatestNamesWhenNobodyLooks) {
    SoundBoard board;
    // Plays five more than the limit and then a different sound. Finding that sound last shows
    // that the oldest names are dropped; a list that stopped recording when full would end in a
    // button name.
    for (std::size_t i = 0; i < SoundBoard::SOUNDS_PLAYED_LIMIT + 5; ++i) board.play(Sound::Button);
    board.play(Sound::LevelCleared);
    ASSERT_EQ(board.sounds_played().size(), SoundBoard::SOUNDS_PLAYED_LIMIT);
    EXPECT_EQ(board.sounds_played().back(), "level_cleared");
    board.clear_sounds_played();
    EXPECT_TRUE(board.sounds_played().empty());
}

// The board on a mixer that is rendered by hand.
class SoundOutput : public ::testing::Test {
protected:
    SoundOutput() { board.use_device(&out); }

    // The loudest sample of the next `seconds` of output.
    int loudest(double seconds) {
        // Rendering is what moves time on, so successive calls hear successive stretches. At a
        // rate of 48000, half a second is 24000 frames, each with one sample per channel.
        const int frames = static_cast<int>(seconds * out.sample_rate());
        std::vector<std::int16_t> block(static_cast<std::size_t>(frames * engine::Mixer::CHANNELS));
        out.render(block.data(), frames);
        int peak = 0;
        // Widened to int because the lowest sample, -32768, has no positive counterpart in 16
        // bits; it counts as 32768.
        for (std::int16_t s : block) peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    }

    // Declared before the board that is given its address, so it is destroyed after the board.
    engine::MixedOutput out;
    SoundBoard board;
};

TEST_F(SoundOutput, EverySoundIsAudibleAndScalesWithTheVolume) {
    for (int i = 0; i < SoundBoard::SOUND_COUNT; ++i) {
        const auto sound = static_cast<Sound>(i);
        board.set_volume_percent(100);
        board.play(sound);
        // Clips are shorter than 1.5 seconds, so this renders the sound to its end and nothing
        // spills into the half-volume measurement.
        const int full = loudest(1.5);
        board.set_volume_percent(50);
        board.play(sound);
        const int half = loudest(1.5);
        EXPECT_GT(full, 3000) << SoundBoard::sound_name(sound);
        // Samples are whole numbers and doubling the half-volume peak doubles its rounding error,
        // hence the small tolerance.
        EXPECT_NEAR(half * 2, full, 4) << SoundBoard::sound_name(sound);
    }
}

TEST_F(SoundOutput, MutedOrAtZeroVolumeNothingIsHeardButEveryEventIsNamed) {
    struct Case {
        bool enabled;
        int percent;
        bool audible;
    };
    // Ten percent is the lowest step above zero and must still be heard. Silent cases follow
    // audible ones, so the 0.3 seconds rendered below has to outlast the clip.
    for (const Case& c : {Case{true, 80, true}, Case{false, 80, false}, Case{true, 0, false}, Case{false, 0, false},
                          Case{true, 10, true}}) {
        board.set_enabled(c.enabled);
        board.set_volume_percent(c.percent);
        board.clear_sounds_played();
        board.play(Sound::ScrewTaken);
        const int peak = loudest(0.3);
        EXPECT_EQ(peak > 0, c.audible) << c.enabled << " " << c.percent << ": " << peak;
        EXPECT_EQ(board.sounds_played(), Names{"screw_taken"});
    }
}

TEST_F(SoundOutput, TurningSoundOffSilencesWhatIsStillPlaying) {
    board.play(Sound::LevelCleared);
    // Shows that the sound is really playing before it is cut; otherwise the silence below would
    // prove nothing.
    EXPECT_GT(loudest(0.1), 1000);
    board.set_enabled(false);
    loudest(0.02);  // the short glide down
    EXPECT_EQ(loudest(0.5), 0);
    board.set_enabled(true);
    // Switching off leaves the volume setting alone, so switching on again restores the former
    // loudness.
    EXPECT_EQ(board.volume_percent(), 80);
    board.play(Sound::Button);
    EXPECT_GT(loudest(0.1), 1000);
}

TEST_F(SoundOutput, RapidTapsOverlapWithoutClipping) {
    // Twenty taps in a third of a second: more than there are voices, all loud at once.
    board.set_volume_percent(100);
    int peak = 0;
    for (int tap = 0; tap < 20; ++tap) {
        board.play(tap % 2 == 0 ? Sound::ScrewTaken : Sound::BoxFilled);
        // Renders one sixtieth of a second between taps, so earlier clips are still sounding when
        // the next starts.
        peak = std::max(peak, loudest(1.0 / 60.0));
    }
    EXPECT_GT(peak, 10000);
    // A clipped sample would sit at 32767 or -32768, and loudest reports at least 32767 for
    // either, so this bound covers both ends.
    EXPECT_LT(peak, 32767);
}

TEST(SoundClips, EachIsShortDistinctAndStartsAndEndsOnSilence) {
    // The fixed rate gives the sample counts below their meaning: 480 samples are 10 milliseconds.
    const std::vector<engine::SoundClip> clips = SoundBoard::make_clips(48000);
    ASSERT_EQ(clips.size(), static_cast<std::size_t>(SoundBoard::SOUND_COUNT));
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const std::vector<float>& s = clips[i].samples;
        const char* name = SoundBoard::sound_name(static_cast<Sound>(i));
        // Stops the test on a clip that is too short, since front and back below need at least one
        // sample.
        ASSERT_GT(s.size(), 480u) << name;
        EXPECT_LT(s.size(), 72000u) << name;  // 1.5 s
        // A clip that began or ended away from zero would jump there, which is heard as a click.
        EXPECT_LT(std::abs(s.front()), 1e-3f) << name;
        EXPECT_LT(std::abs(s.back()), 1e-3f) << name;
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::abs(v));
        // Each clip peaks at full scale, so differences in loudness are not baked into the peaks.
        EXPECT_FLOAT_EQ(peak, 1.0f) << name;
        // Comparing with earlier clips only covers each pair once.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(s, clips[j].samples) << name;
    }
    // Made for the rate asked for.
    EXPECT_EQ(SoundBoard::make_clips(24000)[0].samples.size() * 2, clips[0].samples.size());
}

TEST(SoundClips, NamesAreTheOnesTheStateReports) {
    // The order matters as well as the spelling, because names are looked up by the numeric value
    // of Sound.
    const Names expected = {"screw_taken", "wrong_tap",     "box_filled", "panel_fall",
                            "box_opened",  "level_cleared", "button"};
    Names names;
    for (int i = 0; i < SoundBoard::SOUND_COUNT; ++i) names.emplace_back(SoundBoard::sound_name(static_cast<Sound>(i)));
    EXPECT_EQ(names, expected);
}

// The interface: every button that fires clicks, through the one hook on the interface root.
class ButtonSounds : public ::testing::Test {
protected:
    ButtonSounds() : host(options()) {
        host.start();
        // Cleared after the start, so that only sounds caused by a test's own input remain.
        game().sound_board.clear_sounds_played();
    }

    GameHost::Options options() {
        GameHost::Options o;
        o.text = &measurer;
        o.view_size_px = {540.0f, 960.0f};
        return o;
    }
    Main& game() { return host.main(); }
    glm::vec2 centre(const engine::Button& b) { return b.screen_rect().center(); }
    // The two points are separate so that a test can press on a button and let go elsewhere.
    void press_release(glm::vec2 at, glm::vec2 release_at) {
        host.pointer({engine::PointerKind::MouseButtonPress, at, {}, engine::MouseButton::Left, 0});
        host.pointer({engine::PointerKind::MouseButtonRelease, release_at, {}, engine::MouseButton::Left, 0});
    }
    engine::Button& button(const std::string& text) {
        // Lays the interface out first, so the button's rectangle is current when its centre is
        // taken.
        game()._layout_ui();
        engine::Button* b = host.ui()->find_button(text);
        EXPECT_NE(b, nullptr) << text;
        return *b;
    }

    // The host's options hold a pointer to this, so it must be declared before the host: built
    // earlier and destroyed later.
    FixedMeasurer measurer;
    GameHost host;
};

TEST_F(ButtonSounds, AFiredButtonClicksBeforeItsAction) {
    const glm::vec2 unlock = centre(button("Unlock -$100"));
    press_release(unlock, unlock);
    // The order is the point here: the click is named first, then the sound of the action the
    // button triggers.
    EXPECT_EQ(game().sound_board.sounds_played(), (Names{"button", "box_opened"}));
    game().sound_board.clear_sounds_played();
    const glm::vec2 packs = centre(button("Packs"));
    press_release(packs, packs);
    EXPECT_EQ(game().sound_board.sounds_played(), Names{"button"});
}

TEST_F(ButtonSounds, NoClickWithoutAFiredButton) {
    engine::Button& packs = button("Packs");
    const glm::vec2 inside = centre(packs);
    struct Case {
        const char* what;
        glm::vec2 press;
        glm::vec2 release;
    };
    const Case cases[] = {
        {"a release outside the pressed button", inside, {inside.x, 300.0f}},
        {"a press and release on the board", {270.0f, 520.0f}, {270.0f, 520.0f}},
    };
    // The list is not cleared between cases, so it has to stay empty through the whole test.
    for (const Case& c : cases) {
        press_release(c.press, c.release);
        EXPECT_TRUE(game().sound_board.sounds_played().empty()) << c.what;
    }
    // Presses the same point as before, now with press and release both inside, so only the
    // disabled state can keep the button from firing.
    packs.set_disabled(true);
    press_release(inside, inside);
    EXPECT_TRUE(game().sound_board.sounds_played().empty()) << "a disabled button";
}

}  // namespace
}  // namespace kelbix::testing
