/*
 * Checks text fields through the UI root: focus by tapping, editing by key and by typed text, and
 * how a field is drawn. The Input fixture stacks an email field above a secret password field;
 * tests tap one to focus it, send keys or text to the root, and read back the field's text, its
 * caret or the draw list. Keys and text go to the focused field, so a tap has to come before any
 * typing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/text_input.h"
#include "engine/ui/ui_root.h"
#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::Key;
using engine::KeyEvent;
using engine::PointerKind;

class Input : public ::testing::Test {
protected:
    Input() {
        // Added first and therefore drawn first, which is why tests find its box at command 0 and
        // its text at texts()[0].
        email = ui.root().emplace_child<engine::TextInput>("Email");
        email->set_offsets(0, 0, 400, 50);
        email->set_placeholder("Email");
        email->set_on_submit([this](const std::string& t) { submitted.push_back(t); });
        password = ui.root().emplace_child<engine::TextInput>("Password");
        // The arguments are edges, not a size: the field spans y 100 to 150, so a tap at (10, 110)
        // hits it.
        password->set_offsets(0, 100, 400, 150);
        password->set_placeholder("Password");
        password->set_secret(true);
        ui.layout({1080, 1920});
    }
    // A whole touch at one point: the same event is sent as a press and then as a release.
    void tap(float x, float y) {
        engine::PointerEvent e;
        e.kind = PointerKind::TouchPress;
        e.position = {x, y};
        ui.handle_pointer(e);
        e.kind = PointerKind::TouchRelease;
        ui.handle_pointer(e);
    }
    // True when the interface took the key, false when it is left for the game.
    bool key(Key k) { return ui.handle_key(KeyEvent{k, true}); }
    bool type(const std::string& s) { return ui.handle_text(engine::TextEvent{s}); }
    // Draws afresh and keeps the text commands in draw order, the email field's text before the
    // password field's.
    std::vector<engine::UiTextCmd> texts() {
        engine::DrawList list;
        ui.draw(list);
        std::vector<engine::UiTextCmd> out;
        for (const auto& c : list.commands) {
            if (const auto* t = std::get_if<engine::UiTextCmd>(&c.item)) out.push_back(*t);
        }
        return out;
    }

    ui_test::FakeMeasurer measurer;
    engine::UiRoot ui{measurer};
    engine::TextInput* email = nullptr;
    engine::TextInput* password = nullptr;
    std::vector<std::string> submitted;
};

TEST_F(Input, TapFocusesAndAsksForTextInputUntilATapElsewhere) {
    EXPECT_FALSE(type("x")) << "nothing focused";
    EXPECT_FALSE(ui.wants_text_input());
    tap(10, 10);
    EXPECT_EQ(ui.focused(), email);
    EXPECT_TRUE(ui.wants_text_input());
    tap(10, 110);
    EXPECT_EQ(ui.focused(), password);
    tap(900, 900);  // empty screen
    EXPECT_EQ(ui.focused(), nullptr);
    EXPECT_FALSE(ui.wants_text_input());

    // Nothing has the focus at this point, so the tap below shows that a disabled field cannot
    // gain it.
    email->set_disabled(true);
    tap(10, 10);
    EXPECT_EQ(ui.focused(), nullptr);
}

TEST_F(Input, EditingKeysWorkOnCharactersNotBytes) {
    tap(10, 10);
    EXPECT_TRUE(type("a\xC3\xA9"));  // "aé"
    type("b\n");                     // a line break never enters a single-line field
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(email->text(), "a\xC3\xA9" "b");
    key(Key::Left);
    key(Key::Left);
    EXPECT_EQ(email->caret(), 1u);
    key(Key::Delete);  // é, two bytes
    EXPECT_EQ(email->text(), "ab");
    key(Key::End);
    key(Key::Backspace);
    key(Key::Home);
    type("x");
    // End and Backspace cut "ab" to "a", then Home puts the "x" in front of it.
    EXPECT_EQ(email->text(), "xa");
    key(Key::Home);
    key(Key::Backspace);  // nothing before the caret
    key(Key::Right);
    key(Key::Right);
    key(Key::Right);  // already at the end
    key(Key::Delete);
    EXPECT_EQ(email->text(), "xa");
    // Three steps right from 0 stop at 2, the length of the text, and Delete finds nothing after
    // the caret.
    EXPECT_EQ(email->caret(), 2u);
    EXPECT_FALSE(key(Key::Escape)) << "left for the game";

    EXPECT_TRUE(key(Key::Enter));
    EXPECT_EQ(submitted, std::vector<std::string>{"xa"});
}

TEST_F(Input, BackspaceTakesTheWholeCharacterBeforeTheCaret) {
    struct Case {
        const char* text;
        int lefts;  // caret moves from the end before the Backspace
        const char* after;
        std::size_t caret;
    };
    const Case cases[] = {
        {"a\xC3\xA9", 0, "a", 1},                  // two-byte é
        {"\xE2\x82\xAC" "x", 1, "x", 0},           // three-byte € before the caret, x after it
        {"x\xF0\x9F\x98\x80", 0, "x", 1},          // four-byte emoji
        {"\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9", 0},  // at the start: nothing
        {"", 0, "", 0},
    };
    tap(10, 10);
    for (const Case& c : cases) {
        // The caret ends up behind the new text, so with no steps left Backspace takes the last
        // character.
        email->set_text(c.text);
        for (int i = 0; i < c.lefts; ++i) key(Key::Left);
        // The key counts as taken even when there is nothing to delete, so it does not slip
        // through to the game.
        EXPECT_TRUE(key(Key::Backspace)) << c.text;
        EXPECT_EQ(email->text(), c.after) << c.text;
        EXPECT_EQ(email->caret(), c.caret) << c.text;
    }
}

TEST_F(Input, SecretTextIsDrawnAsBulletsAndPlaceholderWhenEmpty) {
    password->set_placeholder_color({1, 1, 1, 0.4f});
    auto drawn = texts();
    // One text per field: the placeholder stands in for an empty text and is not drawn beside it.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, "Email");
    EXPECT_EQ(drawn[1].text, "Password");
    EXPECT_FLOAT_EQ(drawn[1].color.a, 0.4f);

    tap(10, 110);
    type("pa\xC3\xA9");
    drawn = texts();
    ASSERT_EQ(drawn.size(), 2u);
    // Four bytes typed but three characters, so three bullets of three bytes each.
    EXPECT_EQ(drawn[1].text, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(password->text(), "pa\xC3\xA9");
    // The inspected text is masked as well, while text() above still gives what was typed.
    EXPECT_EQ(password->inspect_text(), drawn[1].text);
}

TEST_F(Input, LongTextScrollsToKeepTheCaretInside) {
    tap(10, 10);
    type(std::string(100, 'w'));  // 750 px at 7.5 px a character, in a 380 px wide field
    engine::DrawList list;
    ui.draw(list);
    const auto& first = list.commands.at(1);  // the field's box, then its text
    const auto& cmd = std::get<engine::UiTextCmd>(first.item);
    // The text begins at 390 - 2 - 750 = -362, far left of the field, so that its end and the
    // caret after it fit inside the right edge at 390.
    EXPECT_FLOAT_EQ(cmd.origin.x + 750.0f + 2.0f, 390.0f) << "caret at the right edge";
    EXPECT_TRUE(first.clipped);
    EXPECT_TRUE(ui_test::same_rect(first.clip, {10, 0, 380, 50}));
    // With the caret back at the start the scroll is undone, and the text begins at the left
    // padding again.
    key(Key::Home);
    EXPECT_FLOAT_EQ(texts()[0].origin.x, 10.0f);
}

TEST_F(Input, BoxIsDrawnWithTheLookOfItsState) {
    // Normal and focused share a fill and differ in border; disabled differs from both in fill
    // too, so same() can tell the three apart.
    const engine::StyleBox normal{{0.1f, 0.1f, 0.1f, 1.0f}, 6.0f, {0.5f, 0.5f, 0.5f, 0.3f}, 1.0f};
    const engine::StyleBox focused{{0.1f, 0.1f, 0.1f, 1.0f}, 6.0f, {0.9f, 0.9f, 1.0f, 0.9f}, 2.0f};
    const engine::StyleBox disabled{{0.1f, 0.1f, 0.1f, 0.5f}, 6.0f, {1.0f, 1.0f, 1.0f, 0.1f}, 1.0f};
    email->set_look(engine::TextInputState::Normal, normal);
    email->set_look(engine::TextInputState::Focused, focused);
    email->set_look(engine::TextInputState::Disabled, disabled);
    auto box = [this] {
        engine::DrawList list;
        ui.draw(list);
        return std::get<engine::UiRectCmd>(list.commands.at(0).item);  // the email field's box
    };
    auto same = [](const engine::UiRectCmd& got, const engine::StyleBox& want) {
        return got.border == want.border && got.border_width == want.border_width && got.fill == want.fill;
    };
    EXPECT_TRUE(same(box(), normal));
    tap(10, 10);
    EXPECT_TRUE(same(box(), focused));
    tap(10, 110);  // focus moves to the password field
    EXPECT_TRUE(same(box(), normal));
    tap(10, 10);
    // The field had the focus a moment ago, yet the disabled look wins over the focused one.
    email->set_disabled(true);
    EXPECT_TRUE(same(box(), disabled));
}

TEST_F(Input, FreedFocusedFieldTakesNoMoreInput) {
    tap(10, 10);
    // Focus is lost at once, not at the frame end, so text sent in between already finds no field.
    email->queue_free();
    EXPECT_FALSE(ui.wants_text_input());
    EXPECT_FALSE(type("x"));
    ui.end_frame();
    EXPECT_FALSE(key(Key::Enter));
    EXPECT_TRUE(submitted.empty());
}

}  // namespace
