/*
 * Checks how the UI root routes pointer events: which control catches a press, who keeps the
 * gesture until release, when a button fires, and what happens when a control goes away midway.
 * The Pointer fixture lays out one small tree at fixed pixel positions. Tests send it events built
 * by mouse() and touch(), then read the handler's result, the captured and hovered controls and
 * the count of fires. Capture repeats the same gestures for each device. The root remembers a
 * press until its release, so the order of events matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/hbox.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_root.h"
#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::PointerEvent;
using engine::PointerKind;

// Motion keeps the event's default button, while press and release carry Left, the button that
// makes a control fire.
PointerEvent mouse(PointerKind kind, float x, float y) {
    PointerEvent e;
    e.kind = kind;
    e.position = {x, y};
    if (kind != PointerKind::MouseMotion) e.button = engine::MouseButton::Left;
    return e;
}

// With the default finger, a press, drag and release built by separate calls belong to one
// gesture.
PointerEvent touch(PointerKind kind, float x, float y, int finger = 0) {
    PointerEvent e;
    e.kind = kind;
    e.position = {x, y};
    e.finger = finger;
    return e;
}

// Takes a size where set_offsets takes edges: x 500 with w 500 gives a right edge of 1000. The
// position is relative to the parent, which owns the panel; the returned pointer is only borrowed.
engine::Panel* panel_at(engine::Control& parent, const char* name, float x, float y, float w,
                        float h, engine::PointerFilter filter) {
    auto* p = parent.emplace_child<engine::Panel>(name);
    p->set_offsets(x, y, x + w, y + h);
    p->set_filter(filter);
    return p;
}

// The text is passed twice, as name and as label, so press_goes_to can compare the name while
// find_button and the draw list are searched by what the button shows.
engine::Button* button_at(engine::Control& parent, const char* text, float x, float y, float w,
                          float h) {
    auto* b = parent.emplace_child<engine::Button>(text, text);
    b->set_offsets(x, y, x + w, y + h);
    return b;
}

// A HUD in miniature: a see-through layer holding a see-through band with a button on it, a
// see-through row of two buttons with a gap, a hidden catching panel, and a decoration that
// ignores the pointer lying over a catching panel.
class Pointer : public ::testing::Test {
protected:
    Pointer() {
        using engine::PointerFilter;
        auto* layer = ui.root().emplace_child<engine::Control>("RootControl");
        layer->set_full_rect();
        layer->set_filter(PointerFilter::Pass);
        // Has to stay the first child of the layer, because tests reach it as
        // ui.root().child(0)->child(0).
        auto* band = panel_at(*layer, "TopShadow", 0, 0, 1000, 200, PointerFilter::Pass);
        fire_button = button_at(*band, "Fire", 100, 50, 200, 100);
        fire_button->set_on_pressed([this] { ++fired; });

        auto* row = layer->emplace_child<engine::HBox>("BottomRow");
        row->set_offsets(0, 900, 1000, 1000);
        // The spacing leaves 1000 - 100 = 900 for two buttons: "Left" spans x 0 to 450, the gap
        // 450 to 550 and "Right" 550 to 1000. A press at 400 hits "Left" and one at 500 hits the
        // gap.
        row->set_spacing(100);
        for (const char* t : {"Left", "Right"}) {
            row->emplace_child<engine::Button>(t, t)->set_h_expand(true);  // 450 each
        }
        // With the Stop filter it would catch a press if it were shown, so a press falling through
        // here proves that visibility is checked.
        panel_at(*layer, "Hidden", 0, 300, 1000, 100, PointerFilter::Stop)->set_visible(false);
        panel_at(*layer, "Under", 0, 500, 500, 100, PointerFilter::Stop);
        // Twice as wide as "Under", so a press at x 100 has a catching panel beneath the
        // decoration and one at x 700 has nothing.
        panel_at(*layer, "Decoration", 0, 500, 1000, 100, PointerFilter::Ignore);
        // Later siblings lie on top: "Over" covers the right half of "Under2".
        panel_at(*layer, "Under2", 0, 700, 1000, 100, PointerFilter::Stop);
        panel_at(*layer, "Over", 500, 700, 500, 100, PointerFilter::Stop);
        // Outside its parent's rect yet hit by its own.
        auto* small = panel_at(*layer, "Small", 0, 1200, 50, 50, PointerFilter::Pass);
        // Lands on screen at x 100 to 200 and y 1200 to 1250, while its parent ends at x 50.
        button_at(*small, "Outside", 100, 0, 100, 50);
        // Scaled twice about its top-left corner: drawn and hit over 100 by 100.
        panel_at(*layer, "Pulsed", 0, 1400, 50, 50, PointerFilter::Stop)->set_scale({2, 2});
        // The tests aim at screen positions, so the rectangles have to be worked out before the
        // first event.
        ui.layout({1000, 2000});
    }

    // Name of the control a press at (x, y) went to, or "" when the game gets it.
    std::string press_goes_to(float x, float y) {
        const bool caught = ui.handle_pointer(mouse(PointerKind::MouseButtonPress, x, y));
        // Read before the release below, which ends the capture.
        engine::Control* c = ui.captured();
        EXPECT_EQ(caught, c != nullptr);
        std::string name = c != nullptr ? c->name() : "";
        // Ends the gesture so that calls do not affect each other. On "Fire" this release also
        // makes the button fire.
        ui.handle_pointer(mouse(PointerKind::MouseButtonRelease, x, y));
        return name;
    }

    // Declared before the root that is built from it, so it is constructed first and destroyed
    // last.
    ui_test::FakeMeasurer measurer;
    engine::UiRoot ui{measurer};
    // Borrowed from the tree; it dangles once a test has had the button destroyed.
    engine::Button* fire_button = nullptr;
    int fired = 0;
};

TEST_F(Pointer, PressGoesToTheTopMostCatchingControl) {
    struct Case {
        const char* what;
        float x, y;
        // Name of the control expected to catch the press, empty when the game should get it.
        const char* want;
    };
    const std::vector<Case> cases = {
        {"pass band falls through to the game", 50, 20, ""},
        {"stop button on a pass band catches", 150, 100, "Fire"},
        {"hidden control catches nothing", 500, 350, ""},
        {"gap between buttons of a pass row", 500, 950, ""},
        {"button of a pass row", 400, 950, "Left"},
        {"ignore decoration lets the panel below catch", 100, 550, "Under"},
        {"ignore decoration over nothing", 700, 550, ""},
        {"later sibling gets it first", 700, 750, "Over"},
        {"earlier sibling where uncovered", 100, 750, "Under2"},
        {"child outside its parent's rect", 150, 1220, "Outside"},
        {"scaled rect beyond the unscaled one", 90, 1490, "Pulsed"},
        {"just past the scaled rect", 101, 1450, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(press_goes_to(c.x, c.y), c.want) << c.what;
    EXPECT_EQ(fired, 1);  // the one press and release on "Fire"
}

TEST_F(Pointer, PassControlIsToldOfPressesThatFallThrough) {
    auto* band = ui.root().child(0)->child(0);
    int told = 0;
    // press_goes_to sends a release as well, so a count of 1 also shows that the band is not told
    // of the release when nobody caught the press.
    band->set_on_pointer([&](const PointerEvent&) { ++told; });
    press_goes_to(50, 20);    // on the band
    press_goes_to(150, 100);  // on the button above it: caught before reaching the band
    EXPECT_EQ(told, 1);
}

// The three event kinds that make up one gesture on a device, so that one test body can serve
// mouse and touch alike.
struct Device {
    const char* name;
    PointerKind press, move, release;
};

// GoogleTest finds this by argument-dependent lookup and prints the device's name in failures
// instead of its raw bytes.
void PrintTo(const Device& d, std::ostream* os) { *os << d.name; }

class Capture : public Pointer, public ::testing::WithParamInterface<Device> {
protected:
    bool send(PointerKind kind, float x, float y) {
        // Starts from a touch event and swaps it for a mouse event when the kind is not one of the
        // three touch kinds, so that mouse presses get their button set.
        PointerEvent e = touch(kind, x, y);
        if (kind != PointerKind::TouchPress && kind != PointerKind::TouchRelease &&
            kind != PointerKind::TouchDrag) {
            e = mouse(kind, x, y);
        }
        return ui.handle_pointer(e);
    }
};

TEST_P(Capture, ButtonFiresOnlyOnReleaseInsideAfterPressOnIt) {
    const Device d = GetParam();
    // Out and released outside: the press is consumed to the end, nothing fires.
    EXPECT_TRUE(send(d.press, 150, 100));
    // Nothing catches at (600, 600), so a true result here can only come from the press still
    // being held.
    EXPECT_TRUE(send(d.move, 600, 600));
    EXPECT_TRUE(send(d.release, 600, 600));
    EXPECT_EQ(fired, 0);
    // Out and back in: fires once.
    send(d.press, 150, 100);
    send(d.move, 600, 600);
    send(d.move, 160, 110);
    EXPECT_TRUE(send(d.release, 160, 110));
    EXPECT_EQ(fired, 1);
    // A press the game got, released over the button: the game's release, no fire.
    EXPECT_FALSE(send(d.press, 50, 20));
    EXPECT_FALSE(send(d.move, 150, 100));
    EXPECT_FALSE(send(d.release, 150, 100));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(ui.captured(), nullptr);
}

TEST_P(Capture, DisabledButtonCatchesButDoesNotFire) {
    const Device d = GetParam();
    // A disabled button still swallows the press instead of letting it through to the game; only
    // the firing is held back, and enabling it again restores that.
    fire_button->set_disabled(true);
    EXPECT_TRUE(send(d.press, 150, 100));
    EXPECT_TRUE(send(d.release, 150, 100));
    EXPECT_EQ(fired, 0);
    fire_button->set_disabled(false);
    send(d.press, 150, 100);
    send(d.release, 150, 100);
    EXPECT_EQ(fired, 1);
}

// The last argument turns each device's name into the test's suffix, so names must be unique and
// hold only characters valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    Devices, Capture,
    ::testing::Values(Device{"mouse", PointerKind::MouseButtonPress, PointerKind::MouseMotion,
                             PointerKind::MouseButtonRelease},
                      Device{"touch", PointerKind::TouchPress, PointerKind::TouchDrag,
                             PointerKind::TouchRelease}),
    [](const ::testing::TestParamInfo<Device>& p) { return std::string(p.param.name); });

TEST_F(Pointer, OtherMouseButtonsAreCaughtButDoNotFire) {
    PointerEvent right = mouse(PointerKind::MouseButtonPress, 150, 100);
    right.button = engine::MouseButton::Right;
    EXPECT_TRUE(ui.handle_pointer(right));
    // The same event is sent again as a release, keeping its position and the right button.
    right.kind = PointerKind::MouseButtonRelease;
    ui.handle_pointer(right);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(ui.captured(), nullptr);
}

TEST_F(Pointer, QueuedControlLeavesAtOnceAndIsDestroyedAtTheFrameEnd) {
    // A weak token watches the button's lifetime without prolonging it, which tells "removed from
    // use" apart from "destroyed".
    const std::weak_ptr<const void> token = fire_button->alive_token();
    fire_button->queue_free();
    // The band behind the button passes presses on, so with the button out of the way the game
    // gets this one.
    EXPECT_EQ(press_goes_to(150, 100), "");
    EXPECT_EQ(ui.find_button("Fire"), nullptr);
    engine::DrawList list;
    ui.draw(list);
    for (const auto& cmd : list.commands) {
        const auto* text = std::get_if<engine::UiTextCmd>(&cmd.item);
        EXPECT_TRUE(text == nullptr || text->text != "Fire");
    }
    // Must come before end_frame: queued controls stay alive until then, so pointers to them hold
    // for the rest of the frame.
    EXPECT_FALSE(token.expired());
    ui.end_frame();
    EXPECT_TRUE(token.expired());
}

TEST_F(Pointer, CapturedAndHoveredControlsMayBeFreedMidGesture) {
    // Freed at the frame end while held: the rest of the gesture stays with the interface
    // and fires nothing.
    EXPECT_TRUE(ui.handle_pointer(mouse(PointerKind::MouseButtonPress, 150, 100)));
    fire_button->queue_free();
    ui.end_frame();
    // The capture is gone, yet the next motion and release are still taken: the root keeps knowing
    // that the press was its own even without a control to send them to.
    EXPECT_EQ(ui.captured(), nullptr);
    EXPECT_TRUE(ui.handle_pointer(mouse(PointerKind::MouseMotion, 155, 100)));
    EXPECT_TRUE(ui.handle_pointer(mouse(PointerKind::MouseButtonRelease, 155, 100)));
    EXPECT_EQ(fired, 0);

    // Destroyed at once by its owner while hovered.
    auto* band = ui.root().child(0)->child(0);
    auto* other = button_at(*band, "Other", 400, 50, 100, 100);
    ui.handle_pointer(mouse(PointerKind::MouseMotion, 450, 100));
    EXPECT_EQ(ui.hovered(), other);
    // take_child hands ownership back to the caller, so the reset destroys the button here,
    // without waiting for end_frame.
    band->take_child(other).reset();
    EXPECT_EQ(ui.hovered(), nullptr);
    engine::DrawList list;
    // Drawing and then pressing where the button stood would expose any pointer to it left behind
    // in the root.
    ui.draw(list);
    EXPECT_FALSE(ui.handle_pointer(mouse(PointerKind::MouseButtonPress, 450, 100)));
}

TEST_F(Pointer, ButtonMayFreeItselfFromItsHandler) {
    auto* band = ui.root().child(0)->child(0);
    // Destroys the button while its own handler is being called, so neither the button nor the
    // root may touch it once the handler returns.
    fire_button->set_on_pressed([&] { band->take_child(fire_button).reset(); });
    ui.handle_pointer(mouse(PointerKind::MouseButtonPress, 150, 100));
    EXPECT_TRUE(ui.handle_pointer(mouse(PointerKind::MouseButtonRelease, 150, 100)));
    EXPECT_EQ(band->child_count(), 0u);
    EXPECT_EQ(ui.hovered(), nullptr);
}

TEST_F(Pointer, HiddenWhileHeldIsReleasedWithoutFiring) {
    ui.handle_pointer(touch(PointerKind::TouchPress, 150, 100));
    // Hiding drops the capture at once, but the release still belongs to the interface because the
    // press did.
    fire_button->set_visible(false);
    EXPECT_EQ(ui.captured(), nullptr);
    EXPECT_TRUE(ui.handle_pointer(touch(PointerKind::TouchRelease, 150, 100)));
    EXPECT_EQ(fired, 0);
}

}  // namespace
