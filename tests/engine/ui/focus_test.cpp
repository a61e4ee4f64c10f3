/*
 * Drives a UiRoot with key, text and pointer events and checks which control ends up focused,
 * which callbacks ran and what was drawn. The Focus fixture builds one control tree and registers
 * a cancel handler for each of its two screens. Those handlers count their calls and hide their
 * own screen, so a keypress can change which screen the next one reaches. Tests read the result
 * through focus_name(), the counters and the draw list. The scrolling test at the end builds a
 * separate tree with a list taller than its view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/text_input.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox.h"
#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::Key;
using engine::KeyEvent;

// A button over the game, a menu screen with a sign-in form (two fields, a disabled, a hidden
// and a faded button, the default "Sign In", "Back", "Close"), and a hidden preview over it.
// The preview registers for Escape before the menu: what counts is which is drawn on top.
class Focus : public ::testing::Test {
protected:
    // Creation order matters twice. Siblings created later are drawn on top, so the preview covers
    // the menu and the menu covers the hud. Inside the menu it sets both the Tab order and the
    // child index: "Email" is 0, "Password" 1, "Off" 2, and a test reaches "Off" by that number.
    Focus() {
        hud = button(ui.root(), "Hud", 0, 0, 100, 40);
        menu = ui.root().emplace_child<engine::Control>("Menu");
        preview = ui.root().emplace_child<engine::Control>("Preview");
        menu->set_offsets(0, 100, 600, 1000);
        email = field(*menu, "Email", 10, false);
        password = field(*menu, "Password", 70, true);
        button(*menu, "Off", 10, 130, 100, 40)->set_disabled(true);
        button(*menu, "Gone", 10, 180, 100, 40)->set_visible(false);
        button(*menu, "Faded", 120, 180, 100, 40)->set_opacity(0.0f);
        sign_in = button(*menu, "Sign In", 10, 250, 200, 40);
        sign_in->set_default(true);
        sign_in->set_on_pressed([this] { ++sign_ins; });
        back = button(*menu, "Back", 220, 250, 200, 40);
        back->set_on_pressed([this] { ++backs; });
        button(*menu, "Close", 10, 800, 400, 40);

        preview->set_full_rect();
        preview->set_visible(false);
        button(*preview, "PreviewClose", 10, 1800, 400, 40);

        // The handler hides the screen itself; UiRoot only calls it. If it left the screen
        // visible, the next Escape would come here again instead of reaching the menu.
        ui.set_cancel_handler(*preview, [this] {
            ++preview_cancels;
            preview->set_visible(false);
        });
        ui.set_cancel_handler(*menu, [this] {
            ++menu_cancels;
            menu->set_visible(false);
        });
        // Positions must be known before tap() reads screen_rect(), so the tree is laid out once
        // here.
        ui.layout({1080, 1920});
    }

    // Takes a position and a size, but set_offsets wants the four edges: "Back" at x 220 with
    // width 200 gets the right edge 420. The same string goes in twice, so the control can be
    // looked up by the text it shows.
    static engine::Button* button(engine::Control& parent, const char* name, float x, float y, float w,
                                  float h) {
        auto* b = parent.emplace_child<engine::Button>(name, name);
        b->set_offsets(x, y, x + w, y + h);
        return b;
    }
    // Fields share the left edge 10 and the right edge 410 and are 50 high, so y 10 and y 70 leave
    // a gap of 10 between the two in the menu.
    static engine::TextInput* field(engine::Control& parent, const char* name, float y, bool secret) {
        auto* f = parent.emplace_child<engine::TextInput>(name);
        f->set_offsets(10, y, 410, y + 50);
        f->set_placeholder(name);
        f->set_secret(secret);
        return f;
    }

    // Returns whether the UI used the event. The argument order differs from KeyEvent, which has
    // pressed before shift: key(Key::Tab, true) is Shift+Tab, and key(Key::Tab, false, false) is a
    // release.
    bool key(Key k, bool shift = false, bool pressed = true) { return ui.handle_key(KeyEvent{k, pressed, shift}); }
    bool type(const std::string& s) { return ui.handle_text(engine::TextEvent{s}); }
    // An empty string stands for no focus, so every control a test wants to recognise needs a
    // name.
    std::string focus_name() const {
        const engine::Control* c = ui.focused();
        return c != nullptr ? c->name() : std::string();
    }
    // Sends press and release at the same point, the centre of the control. A field takes the
    // focus from this, while a button runs its callback and takes none.
    void tap(engine::Control& c) {
        const glm::vec2 p = c.screen_rect().center();
        ui.handle_pointer({engine::PointerKind::MouseButtonPress, p, {}, engine::MouseButton::Left, 0});
        ui.handle_pointer({engine::PointerKind::MouseButtonRelease, p, {}, engine::MouseButton::Left, 0});
    }
    // Starts from an empty list each time, so commands from an earlier frame are never counted.
    engine::DrawList drawn() {
        engine::DrawList list;
        ui.draw(list);
        return list;
    }
    // Rectangles drawn exactly over `c`: its own box, and the ring when it has the focus.
    std::vector<engine::UiRectCmd> rects_over(const engine::Control& c) {
        std::vector<engine::UiRectCmd> out;
        for (const auto& cmd : drawn().commands) {
            const auto* r = std::get_if<engine::UiRectCmd>(&cmd.item);
            // get_if gives null for a command of another kind, such as text, and those are passed
            // over. Commands are kept in draw order, so a box comes before the ring painted over
            // it.
            if (r != nullptr && ui_test::same_rect(r->rect, c.screen_rect())) out.push_back(*r);
        }
        return out;
    }

    // Declared before `ui` because members are built in declaration order and `ui` is constructed
    // from it.
    ui_test::FakeMeasurer measurer;
    engine::UiRoot ui{measurer};
    // Plain pointers into the tree, which holds the controls. Once a test has freed the menu,
    // neither `menu` nor the pointers to its children may be used.
    engine::Button* hud = nullptr;
    engine::Control* menu = nullptr;
    engine::Control* preview = nullptr;
    engine::TextInput* email = nullptr;
    engine::TextInput* password = nullptr;
    engine::Button* sign_in = nullptr;
    engine::Button* back = nullptr;
    int sign_ins = 0;
    int backs = 0;
    int preview_cancels = 0;
    int menu_cancels = 0;
};

TEST_F(Focus, TabAndShiftTabWalkTheTopScreenInTreeOrderAndWrap) {
    struct Step {
        bool shift;
        const char* focused;
    };
    // Disabled, hidden and faded buttons are skipped; the button over the game is not on this screen.
    const Step steps[] = {
        {true, "Close"},  // nothing focused: Shift+Tab starts at the end
        {false, "Email"},  {false, "Password"}, {false, "Sign In"}, {false, "Back"},
        {false, "Close"},  {false, "Email"},    {true, "Close"},    {true, "Back"},
        {true, "Sign In"}, {true, "Password"},  {true, "Email"},
    };
    // The steps form one chain: each starts from the focus the step before left behind. Step 0
    // lands on "Close", so step 1 checks the forward wrap to "Email". Reordering rows changes what
    // they test.
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_TRUE(key(Key::Tab, steps[i].shift)) << "step " << i;
        EXPECT_EQ(focus_name(), steps[i].focused) << "step " << i;
    }
    EXPECT_FALSE(key(Key::Tab, false, false)) << "a release moves nothing";
    EXPECT_EQ(focus_name(), "Email");

    // A control that becomes usable joins the walk at its place.
    menu->child(2)->set_disabled(false);  // "Off"
    // From "Email" the first Tab reaches "Password" and the second "Off", which sits at index 2,
    // before "Sign In".
    key(Key::Tab);
    key(Key::Tab);
    EXPECT_EQ(focus_name(), "Off");
}

TEST_F(Focus, WithoutAScreenTabWalksTheWholeTree) {
    // The preview is hidden from the start, so now neither control with a cancel handler is
    // visible and the walk covers the root's whole tree. "Hud" is the only usable control left in
    // it.
    menu->set_visible(false);
    EXPECT_TRUE(key(Key::Tab));
    EXPECT_EQ(focus_name(), "Hud");
    EXPECT_TRUE(key(Key::Tab, true));
    EXPECT_EQ(focus_name(), "Hud") << "a single control wraps to itself";
    // "Hud" still has the focus when it is disabled. The Tab after that finds no candidate, and
    // the old focus is not kept either.
    hud->set_disabled(true);
    EXPECT_FALSE(key(Key::Tab)) << "nothing takes the focus: the key is the game's";
    EXPECT_EQ(focus_name(), "");
}

TEST_F(Focus, AScreenOnTopKeepsTheKeysFromWhatItCovers) {
    tap(*email);
    ASSERT_EQ(focus_name(), "Email");
    // Showing a screen above is enough to take the focus from the field below; no key or
    // clear_focus() call is needed.
    preview->set_visible(true);
    EXPECT_EQ(ui.focused(), nullptr);
    EXPECT_FALSE(ui.wants_text_input());
    EXPECT_FALSE(type("x"));
    EXPECT_EQ(email->text(), "");
    EXPECT_TRUE(key(Key::Tab));
    EXPECT_EQ(focus_name(), "PreviewClose");
    EXPECT_TRUE(key(Key::Tab, true));
    EXPECT_EQ(focus_name(), "PreviewClose");
    EXPECT_TRUE(key(Key::Escape));
    // Escape has hidden the preview, so the menu gets the keys again. Its old focus does not come
    // back: had "Email" still been focused, this Tab would have gone on to "Password".
    EXPECT_TRUE(key(Key::Tab));
    EXPECT_EQ(focus_name(), "Email");
}

TEST_F(Focus, EnterMovesThroughTheFormThenPressesItsDefaultButton) {
    struct Case {
        const char* focus;  // empty: nothing focused
        bool default_disabled;
        const char* focus_after;
        int sign_ins;
        int backs;
        bool used;
    };
    const Case cases[] = {
        {"Email", false, "Password", 0, 0, true},   // not the last field: on to the next
        {"Password", false, "Password", 1, 0, true},  // the last field: the default button
        {"Sign In", false, "Sign In", 1, 0, true},
        {"Back", false, "Back", 0, 1, true},  // a focused button presses itself
        {"Password", true, "Password", 0, 0, false},
        {"", false, "", 0, 0, false},
    };
    // Cases are independent: counters, the disabled flag and the focus are all set afresh in each
    // round.
    for (const Case& c : cases) {
        sign_ins = 0;
        backs = 0;
        sign_in->set_disabled(c.default_disabled);
        ui.clear_focus();
        // No child of the menu has an empty name, so for the case with an empty `focus` the loop
        // sets nothing and the focus stays cleared.
        for (std::size_t i = 0; i < menu->child_count(); ++i)
            if (menu->child(i)->name() == c.focus) ui.set_focus(menu->child(i));
        ASSERT_EQ(focus_name(), c.focus);
        // The counters are read only after both the release and the press, so a callback run by
        // the release would show up as one press too many below.
        EXPECT_FALSE(key(Key::Enter, false, false)) << c.focus << ": a release presses nothing";
        EXPECT_EQ(key(Key::Enter), c.used) << c.focus;
        EXPECT_EQ(focus_name(), c.focus_after) << c.focus;
        EXPECT_EQ(sign_ins, c.sign_ins) << c.focus;
        EXPECT_EQ(backs, c.backs) << c.focus;
    }
}

TEST_F(Focus, EnterInTheLastFieldPressesTheDefaultButtonOfItsOwnForm) {
    // With the menu hidden no screen is on top, and both forms belong to the same walk. "FormA"
    // comes first in the tree, so taking the first visible default button would press "A" instead
    // of "B".
    menu->set_visible(false);
    int pressed_a = 0;
    int pressed_b = 0;
    auto* form_a = ui.root().emplace_child<engine::Control>("FormA");
    auto* form_b = ui.root().emplace_child<engine::Control>("FormB");
    form_b->set_offsets(0, 500, 600, 900);
    field(*form_a, "A1", 100, false);
    button(*form_a, "A", 10, 200, 100, 40)->set_default(true);
    // The cast relies on the field being child 0 and the button child 1. The callbacks refer to
    // local counters, while the buttons stay in the fixture's tree after the test body ends, so no
    // press may come later than that.
    static_cast<engine::Button*>(form_a->child(1))->set_on_pressed([&] { ++pressed_a; });
    engine::TextInput* b1 = field(*form_b, "B1", 10, false);
    button(*form_b, "B", 10, 100, 100, 40)->set_default(true);
    static_cast<engine::Button*>(form_b->child(1))->set_on_pressed([&] { ++pressed_b; });
    ui.set_focus(b1);
    EXPECT_TRUE(key(Key::Enter));
    EXPECT_EQ(pressed_b, 1);
    EXPECT_EQ(pressed_a, 0);
}

TEST_F(Focus, EscapeClosesTheScreenOnTopFirst) {
    preview->set_visible(true);
    tap(*preview->child(0));  // a press on a button takes no focus
    EXPECT_FALSE(key(Key::Escape, false, false)) << "a release closes nothing";
    EXPECT_EQ(preview_cancels, 0);

    struct Step {
        bool used;
        int preview_cancels;
        int menu_cancels;
    };
    // The first Escape hides the preview, the second hides the menu, and the third finds no
    // visible screen and is left unused with both counts unchanged.
    const Step steps[] = {{true, 1, 0}, {true, 1, 1}, {false, 1, 1}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(key(Key::Escape), steps[i].used) << "step " << i;
        EXPECT_EQ(preview_cancels, steps[i].preview_cancels) << "step " << i;
        EXPECT_EQ(menu_cancels, steps[i].menu_cancels) << "step " << i;
    }

    // Registered again, the preview comes after the menu in the list, and is still on top.
    ui.set_cancel_handler(*preview, [this] {
        ++preview_cancels;
        preview->set_visible(false);
    });
    menu->set_visible(true);
    preview->set_visible(true);
    EXPECT_TRUE(key(Key::Escape));
    // The count was 1 after the steps. Registering the same control again replaces its handler: if
    // both ran, this would be 3.
    EXPECT_EQ(preview_cancels, 2);
    EXPECT_EQ(menu_cancels, 1);

    // Typing in a field does not stop Escape; a freed screen is forgotten.
    menu->set_visible(true);
    tap(*email);
    EXPECT_TRUE(key(Key::Escape));
    EXPECT_EQ(menu_cancels, 2);
    // The last Escape hid the menu. It is shown again before being freed, so that the unused
    // Escape below is due to the freeing and not to a hidden screen.
    menu->set_visible(true);
    menu->queue_free();
    ui.end_frame();
    EXPECT_FALSE(key(Key::Escape));
    EXPECT_EQ(menu_cancels, 2);
}

TEST_F(Focus, TypedTextGoesToTheFocusedFieldAndSecretTextIsNeverDrawn) {
    key(Key::Tab);
    type("bob");
    key(Key::Tab);
    type("hunter 22");
    EXPECT_EQ(email->text(), "bob");
    EXPECT_EQ(password->text(), "hunter 22");
    std::string bullets;
    // "hunter 22" has nine characters, the space included, and each one is drawn as one bullet.
    for (int i = 0; i < 9; ++i) bullets += "\xE2\x80\xA2";

    // The password is drawn as bullets whichever control has the focus.
    const char* focus_order[] = {"Password", "Sign In", "Email", ""};
    for (const char* focus : focus_order) {
        // The empty entry must clear the focus before the loop below. Tab goes round the usable
        // controls without ever leaving them, so waiting for an empty name would never end.
        if (*focus == '\0') ui.clear_focus();
        while (focus_name() != focus) key(Key::Tab);
        std::vector<std::string> texts;
        for (const auto& cmd : drawn().commands)
            if (const auto* t = std::get_if<engine::UiTextCmd>(&cmd.item)) texts.push_back(t->text);
        for (const std::string& t : texts) EXPECT_EQ(t.find("hunter"), std::string::npos) << focus << ": " << t;
        // One text command must equal the nine bullets exactly, so a password that is simply not
        // drawn fails as well.
        EXPECT_NE(std::find(texts.begin(), texts.end(), bullets), texts.end()) << focus;
        // inspect() is a second way for text to leave the tree, so the secret must be missing
        // there too.
        for (const engine::UiNodeInfo& n : ui.inspect()) EXPECT_EQ(n.text.find("hunter"), std::string::npos);
    }
}

TEST_F(Focus, ARingMarksTheFocusedControlOnly) {
    // Without the focus exactly one rectangle matches the button, which makes the second one found
    // below the ring.
    ASSERT_EQ(rects_over(*sign_in).size(), 1u);
    while (focus_name() != "Sign In") key(Key::Tab);
    const std::vector<engine::UiRectCmd> focused = rects_over(*sign_in);
    ASSERT_EQ(focused.size(), 2u) << "the box, then the ring";
    const engine::UiRectCmd& ring = focused[1];
    EXPECT_EQ(ring.fill.a, 0.0f) << "a ring, not a cover";
    // The ring is compared with the button's normal look: it must be thicker and of another
    // colour, or it could not be told from the box's own border.
    EXPECT_GT(ring.border_width, sign_in->look(engine::ButtonState::Normal).border_width);
    EXPECT_NE(ring.border, sign_in->look(engine::ButtonState::Normal).border);
    EXPECT_EQ(rects_over(*back).size(), 1u);

    // Fields get the same ring; a pointer press on a button leaves none anywhere.
    key(Key::Tab, true);
    ASSERT_EQ(focus_name(), "Password");
    const std::vector<engine::UiRectCmd> field_rects = rects_over(*password);
    ASSERT_EQ(field_rects.size(), 2u);
    EXPECT_EQ(field_rects[1].border, ring.border);
    // "Password" has the focus before this. The tap runs the callback of "Back" and also clears
    // the focus, so the field loses its ring and the button gains none.
    tap(*back);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(focus_name(), "");
    EXPECT_EQ(rects_over(*back).size(), 1u);
    EXPECT_EQ(rects_over(*password).size(), 1u);
}

TEST(FocusScroll, TabScrollsTheFocusedFieldIntoView) {
    ui_test::FakeMeasurer measurer;
    engine::UiRoot ui{measurer};
    auto* list = ui.root().emplace_child<engine::ScrollList>("List");
    list->set_offsets(0, 0, 400, 200);
    auto* column = list->emplace_child<engine::VBox>();
    std::vector<engine::TextInput*> fields;
    for (int i = 0; i < 10; ++i) {
        fields.push_back(column->emplace_child<engine::TextInput>("F" + std::to_string(i)));
        // Ten fields at least 50 high need 500 or more in a list 200 high, so field 6 starts at
        // 300 or lower, outside the view.
        fields.back()->set_min_size({0, 50});
    }
    ui.layout({1080, 1920});
    // Lays out before reading the rectangles, so a scroll caused by the last key is included. Only
    // the vertical edges are compared, with a small tolerance for rounding.
    auto in_view = [&](const engine::Control& c) {
        ui.layout({1080, 1920});
        const engine::Rect r = c.screen_rect();
        const engine::Rect v = list->screen_rect();
        return r.y >= v.y - 1e-3f && r.y + r.h <= v.y + v.h + 1e-3f;
    };
    ASSERT_FALSE(in_view(*fields[6]));
    // Seven Tabs: the first moves from no focus to field 0, so the seventh reaches field 6.
    for (int i = 0; i <= 6; ++i) ui.handle_key({Key::Tab, true, false});
    ASSERT_EQ(ui.focused(), fields[6]);
    EXPECT_TRUE(in_view(*fields[6]));
    EXPECT_GT(list->scroll_offset(), 0.0f);
    // Three Tabs go to fields 7, 8 and 9, and the fourth wraps to field 0, which has to bring the
    // list back to its top.
    for (int i = 0; i < 4; ++i) ui.handle_key({Key::Tab, true, false});  // on to the last, then round
    ASSERT_EQ(ui.focused(), fields[0]);
    EXPECT_TRUE(in_view(*fields[0]));
    EXPECT_EQ(list->scroll_offset(), 0.0f);
    // The third value is shift, so this steps back from field 0 to field 9 and the list must
    // scroll all the way down in one move.
    ui.handle_key({Key::Tab, true, true});
    ASSERT_EQ(ui.focused(), fields[9]);
    EXPECT_TRUE(in_view(*fields[9]));
}

}  // namespace
