// The heads-up display: title and money lines, the four box panels, the progress, hint and
// message lines, the bottom bar and the completion panel. It holds no state of its own: the rules
// change their records and call in here to make the screen follow.
#include <algorithm>

#include "engine/anim/property.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/tween_steps.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox.h"
#include "game/main.h"

namespace kelbix {

namespace {

using engine::TextAlign;

constexpr float LAYOUT_WIDTH = Main::UI_LAYOUT_WIDTH;
constexpr float LAYOUT_HEIGHT = Main::UI_LAYOUT_HEIGHT;
// The view is never narrower than the layout width, so rows and panels laid out for it keep
// that width, centred, on a wide view instead of stretching into long thin bars.
constexpr float HALF_WIDTH = LAYOUT_WIDTH / 2.0f;

glm::vec4 fc(const Color& c) { return glm::vec4(c); }

// Moves each channel the share a of the way to 1: 0.5 with a = 0.1 becomes 0.55. Alpha is kept,
// and with a between 0 and 1 no channel leaves the range.
Color lightened(const Color& c, double a) {
    return {c.r + (1.0 - c.r) * a, c.g + (1.0 - c.g) * a, c.b + (1.0 - c.b) * a, c.a};
}

Color darkened(const Color& c, double a) { return {c.r * (1.0 - a), c.g * (1.0 - a), c.b * (1.0 - a), c.a}; }

// Bands behind the HUD's lines. The sky and the pictures range from black to white, so each
// line's band is opaque enough that its text keeps a strong contrast over either: light text on
// a dark band, dark text on a light one.
engine::StyleBox band(const Color& fill, float radius, const Color& border = {0, 0, 0, 0}) {
    engine::StyleBox style;
    style.fill = fc(fill);
    style.radius = radius;
    style.border = fc(border);
    style.border_width = border.a > 0.0 ? 1.0f : 0.0f;
    return style;
}
const Color DARK_BAND{0.02, 0.05, 0.1, 0.72};
const Color LIGHT_BAND{0.93, 0.96, 1.0, 0.82};
// A notice may lie over a screen's rows: nearly opaque, so they do not show through it.
const Color NOTICE_BAND{0.02, 0.05, 0.1, 0.9};

// Adds an empty line across the view's top, 12 in from either side. The callers' numbers make
// neighbouring lines meet: the title runs from 10 to 38, where the money line starts, and the
// progress line from 188 to 210, where the helper line starts.
engine::Label* add_line(engine::Control& parent, const char* name, float top, float height, float font_px,
                        const Color& color, const Color& backing) {
    auto* label = parent.emplace_child<engine::Label>("", name);
    label->set_anchors(0.0f, 0.0f, 1.0f, 0.0f);
    label->set_offsets(12.0f, top, -12.0f, top + height);
    label->set_align(TextAlign::Center, TextAlign::Center);
    label->set_font_px(font_px);
    label->set_font_color(fc(color));
    label->set_filter(engine::PointerFilter::Pass);
    label->set_backing(band(backing, 8.0f), {10.0f, 1.0f});
    return label;
}

engine::Property<float> opacity_of(engine::Control& control) {
    engine::Control* c = &control;
    // The closures hold a bare pointer, so the control's alive token goes with them: a tween may
    // still be running when its control is freed.
    return {control.alive_token(), [c] { return c->opacity(); }, [c](const float& v) { c->set_opacity(v); }};
}

engine::Property<glm::vec2> scale_of(engine::Control& control) {
    engine::Control* c = &control;
    return {control.alive_token(), [c] { return c->scale(); }, [c](const glm::vec2& v) { c->set_scale(v); }};
}

}  // namespace

engine::StyleBox Main::_make_style(const Color& background, double radius, const Color& border,
                                   double border_width) {
    engine::StyleBox style;
    style.fill = fc(background);
    style.radius = static_cast<float>(radius);
    style.border = fc(border);
    style.border_width = static_cast<float>(border_width);
    return style;
}

// Derives the looks from one background and border: hovering lightens both, pressing darkens the
// background alone. The disabled look is the same for every button styled here, whatever its
// action's colour.
void Main::_style_action_button(engine::Button& button, const Color& background, const Color& border) const {
    button.set_look(engine::ButtonState::Normal, _make_style(background, 14, border, 1));
    button.set_look(engine::ButtonState::Hovered,
                    _make_style(lightened(background, 0.1), 14, lightened(border, 0.12), 1));
    button.set_look(engine::ButtonState::Pressed, _make_style(darkened(background, 0.12), 14, border, 1));
    button.set_look(engine::ButtonState::Disabled,
                    _make_style({0.05, 0.06, 0.08, 0.55}, 14, {1.0, 1.0, 1.0, 0.1}, 1));
    button.set_text_color({0.94f, 0.98f, 1.0f, 1.0f});
    button.set_disabled_text_color({0.7f, 0.75f, 0.8f, 0.55f});
}

Color Main::_darker_color(const Color& color, double factor) {
    // Unlike in darkened, the factor is the share kept, so 0.52 leaves about half the brightness.
    // Clamping allows a factor above 1 too; alpha is passed through unchanged.
    return {std::clamp(color.r * factor, 0.0, 1.0), std::clamp(color.g * factor, 0.0, 1.0),
            std::clamp(color.b * factor, 0.0, 1.0), color.a};
}

float Main::_ui_scale() const {
    const glm::vec2 v = platform_.view_size_px;
    // The smaller ratio lets the whole layout fit: a view twice the layout's width and three times
    // its height gives 2. The floor of 0.25 keeps the scale above zero for an empty view, since
    // _layout_ui divides by it.
    return std::max(0.25f, std::min(v.x / LAYOUT_WIDTH, v.y / LAYOUT_HEIGHT));
}

void Main::_layout_ui() {
    engine::UiRoot* ui = platform_.ui;
    if (!ui || !ui_layer) return;
    const float scale = _ui_scale();
    ui_layer->set_pivot({0.0f, 0.0f});
    ui_layer->set_scale({scale, scale});
    // Layout runs in layout units, and the scale on ui_layer turns them back into pixels. With a
    // view of twice the width and three times the height, the controls get the plain layout width
    // and one and a half times its height.
    ui->layout(platform_.view_size_px / scale);
}

// Builds the tree from back to front: later siblings lie over earlier ones, so the order of the
// calls is the order of the layers. The helpers need root_control and bottom_row in place first,
// and _layout_ui comes last, when the controls exist.
void Main::_build_ui() {
    engine::UiRoot* ui = platform_.ui;
    if (!ui) return;
    ui->set_on_button_activated([this](const engine::Button&) { sound_board.play(Sound::Button); });
    ui_layer = &ui->root();
    ui_layer->set_name("UI");
    ui_layer->set_filter(engine::PointerFilter::Pass);

    root_control = ui_layer->emplace_child<engine::Control>("RootControl");
    root_control->set_full_rect();
    root_control->set_filter(engine::PointerFilter::Pass);

    auto* shadow = root_control->emplace_child<engine::Panel>("TopShadow");
    shadow->set_anchors(0.0f, 0.0f, 1.0f, 0.25f);
    shadow->set_style(_make_style({0.02, 0.07, 0.12, 0.18}, 0, {0, 0, 0, 0}, 0));
    shadow->set_filter(engine::PointerFilter::Pass);

    title_label = add_line(*root_control, "Title", 10.0f, 28.0f, 20.0f, {1.0, 1.0, 1.0, 1.0}, DARK_BAND);
    money_label = add_line(*root_control, "Money", 38.0f, 22.0f, 14.0f, {1.0, 0.94, 0.62, 1.0}, DARK_BAND);

    box_row = root_control->emplace_child<engine::HBox>("BoxRow");
    box_row->set_anchors(0.5f, 0.0f, 0.5f, 0.0f);
    box_row->set_offsets(UI_BOX_ROW_SIDE - HALF_WIDTH, UI_BOX_ROW_TOP, HALF_WIDTH - UI_BOX_ROW_SIDE,
                         UI_BOX_ROW_TOP + UI_BOX_ROW_HEIGHT);
    box_row->set_spacing(UI_ROW_SPACING);
    box_row->set_filter(engine::PointerFilter::Pass);

    progress_label =
        add_line(*root_control, "Progress", 188.0f, 22.0f, 14.0f, {0.06, 0.12, 0.2, 1.0}, LIGHT_BAND);
    helper_label = add_line(*root_control, "Helper", 210.0f, 34.0f, 12.0f, {0.1, 0.18, 0.28, 1.0}, LIGHT_BAND);
    helper_label->set_wrap(true);
    helper_label->set_text("Tap exposed screws matching the top boxes. Clear panels to reveal inner layers.");

    bottom_row = root_control->emplace_child<engine::HBox>("BottomRow");
    bottom_row->set_anchors(0.5f, 1.0f, 0.5f, 1.0f);
    bottom_row->set_offsets(UI_ROW_SPACING - HALF_WIDTH, -UI_BOTTOM_BAR_HEIGHT, HALF_WIDTH - UI_ROW_SPACING,
                            -UI_ROW_SPACING);
    bottom_row->set_spacing(UI_ROW_SPACING);
    bottom_row->set_filter(engine::PointerFilter::Pass);
    _add_bottom_button("\u2039 Prev", &Main::_on_level_down);
    _add_bottom_button("\u21bb Redo", &Main::_on_restart);
    _add_bottom_button("Next \u203a", &Main::_on_level_up);
    _add_bottom_button("Packs", &Main::_on_packs_pressed);
    _add_bottom_button("Gallery", &Main::_on_gallery_pressed);
    _add_bottom_button("Account", &Main::_on_account_pressed);

    // In the top corner: at the narrowest view the bottom bar has no room for a seventh button.
    auto* settings_button = root_control->emplace_child<engine::Button>("Settings", "SettingsButton");
    settings_button->set_anchors(1.0f, 0.0f, 1.0f, 0.0f);
    settings_button->set_offsets(-84.0f, 8.0f, -8.0f, 36.0f);
    settings_button->set_font_px(13.0f);
    settings_button->set_padding({6.0f, 4.0f});
    settings_button->set_filter(engine::PointerFilter::Stop);
    _style_action_button(*settings_button, {0.03, 0.08, 0.14, 0.86}, {0.55, 0.78, 1.0, 0.34});
    settings_button->set_on_pressed([this] { _on_settings_pressed(); });

    // The preview comes after the other two because it is opened from gallery rows in the menu and
    // has to cover them.
    _build_complete_panel();
    _build_content_menu_panel();
    _build_image_preview_panel();

    // Made last so that a notice shows over every screen, not under the one it answers.
    message_label = root_control->emplace_child<engine::Label>("", "Message");
    message_label->set_align(TextAlign::Center, TextAlign::Center);
    message_label->set_wrap(true);
    message_label->set_font_px(17.0f);
    message_label->set_font_color({1.0f, 1.0f, 1.0f, 1.0f});
    // The rim sets a notice apart from the dark screens it may lie over.
    message_label->set_backing(band(NOTICE_BAND, 12.0f, {0.55, 0.78, 1.0, 0.55}), {14.0f, 6.0f});
    message_label->set_filter(engine::PointerFilter::Pass);
    // Kept visible but fully transparent: _show_message only moves the opacity and never touches
    // visibility.
    message_label->set_opacity(0.0f);
    _place_message_line();
    _layout_ui();
}

// Takes a member pointer, so a button is one line in _build_ui; the closure copies the pointer and
// calls it on this object. Buttons expand from a minimum width of zero and share the bar.
void Main::_add_bottom_button(const std::string& text, void (Main::*handler)()) {
    auto* button = bottom_row->emplace_child<engine::Button>(text);
    button->set_h_expand(true);
    button->set_min_size({0.0f, 50.0f});
    button->set_font_px(NORMAL_FONT_PX);
    button->set_filter(engine::PointerFilter::Stop);
    _style_action_button(*button, {0.03, 0.08, 0.14, 0.86}, {0.55, 0.78, 1.0, 0.34});
    button->set_on_pressed([this, handler] { (this->*handler)(); });
}

void Main::_build_complete_panel() {
    complete_panel = root_control->emplace_child<engine::Panel>("CompletePanel");
    // A third of the screen's height about its middle; a taller text grows it both ways without
    // pushing anything else off the screen.
    complete_panel->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    complete_panel->set_offsets(-HALF_WIDTH * 5.0f / 6.0f, -LAYOUT_HEIGHT / 6.0f, HALF_WIDTH * 5.0f / 6.0f,
                                LAYOUT_HEIGHT / 6.0f);
    complete_panel->set_grow(engine::Grow::Both, engine::Grow::Both);
    complete_panel->set_style(_make_style({0.06, 0.09, 0.15, 0.95}, 24, {1.0, 0.9, 0.45, 0.95}, 3));
    complete_panel->set_filter(engine::PointerFilter::Stop);
    complete_panel->set_visible(false);

    auto* column = complete_panel->emplace_child<engine::VBox>();
    column->set_full_rect(20.0f);
    column->set_spacing(16.0f);
    column->set_filter(engine::PointerFilter::Pass);
    column->set_alignment(TextAlign::Center);

    complete_label = column->emplace_child<engine::Label>();
    complete_label->set_align(TextAlign::Center, TextAlign::Center);
    complete_label->set_wrap(true);
    complete_label->set_font_px(17.0f);
    complete_label->set_font_color({1.0f, 1.0f, 1.0f, 1.0f});
    complete_label->set_filter(engine::PointerFilter::Pass);
    // complete_text may have been set before the panel existed, as _set_complete_panel_text stores
    // it without needing the label.
    complete_label->set_text(complete_text);

    auto add_button = [&](const char* text, float min_height, const Color& bg, const Color& border,
                          void (Main::*handler)()) {
        auto* b = column->emplace_child<engine::Button>(text);
        b->set_min_size({0.0f, min_height});
        b->set_font_px(16.0f);
        b->set_filter(engine::PointerFilter::Stop);
        _style_action_button(*b, bg, border);
        b->set_on_pressed([this, handler] { (this->*handler)(); });
        return b;
    };
    view_image_button = add_button("View Image", 52.0f, {0.12, 0.28, 0.45, 0.95}, {0.62, 0.9, 1.0, 0.65},
                                   &Main::_on_view_current_image_pressed);
    save_image_button = add_button("Save Image", 52.0f, {0.13, 0.35, 0.22, 0.95}, {0.62, 1.0, 0.75, 0.65},
                                   &Main::_on_save_current_image_pressed);
    add_button("Next Level", 54.0f, {0.24, 0.2, 0.08, 0.95}, {1.0, 0.86, 0.35, 0.8}, &Main::_on_next_level);
}

// Builds one box panel and stores its label, hole row and button in the slot. The panel itself is
// only returned, so the caller has to put it in slot.panel: _update_slot_ui and _pulse_slot do
// nothing without it.
engine::Control* Main::_create_slot_panel(BoxSlot& slot) {
    if (!box_row) return nullptr;
    auto* panel = box_row->emplace_child<engine::Panel>(format_text("Box%d", slot.index));
    panel->set_min_size({0.0f, 108.0f});
    panel->set_h_expand(true);
    panel->set_filter(engine::PointerFilter::Pass);

    auto* column = panel->emplace_child<engine::VBox>();
    column->set_full_rect(6.0f);
    column->set_spacing(4.0f);
    column->set_filter(engine::PointerFilter::Pass);

    auto* label = column->emplace_child<engine::Label>();
    label->set_align(TextAlign::Center, TextAlign::Center);
    label->set_wrap(true);
    label->set_v_expand(true);
    label->set_filter(engine::PointerFilter::Pass);

    auto* holes = column->emplace_child<engine::HBox>();
    holes->set_spacing(4.0f);
    holes->set_alignment(TextAlign::Center);
    holes->set_cross_alignment(TextAlign::Center);
    // As high as one hole, so the row keeps its height while it is empty.
    holes->set_min_size({0.0f, 18.0f});
    holes->set_filter(engine::PointerFilter::Pass);

    auto* button = column->emplace_child<engine::Button>();
    button->set_min_size({0.0f, 34.0f});
    button->set_font_px(13.0f);
    button->set_filter(engine::PointerFilter::Stop);
    // A plain look of its own, lighter than the action buttons.
    button->set_look(engine::ButtonState::Normal, _make_style({1, 1, 1, 0.12}, 10, {1, 1, 1, 0.35}, 1));
    button->set_look(engine::ButtonState::Hovered, _make_style({1, 1, 1, 0.2}, 10, {1, 1, 1, 0.5}, 1));
    button->set_look(engine::ButtonState::Pressed, _make_style({1, 1, 1, 0.06}, 10, {1, 1, 1, 0.35}, 1));
    button->set_look(engine::ButtonState::Disabled, _make_style({1, 1, 1, 0.05}, 10, {1, 1, 1, 0.1}, 1));
    button->set_text_color({1.0f, 1.0f, 1.0f, 1.0f});
    // Captures the index by value, not the slot, so the handler does not depend on where the
    // record lives in memory.
    button->set_on_pressed([this, index = slot.index] { _on_unlock_slot(index); });

    slot.label = label;
    slot.hole_row = holes;
    slot.button = button;
    return panel;
}

void Main::_clear_slot_panels() {
    if (!box_row) return;
    for (std::size_t i = 0; i < box_row->child_count(); ++i) box_row->child(i)->queue_free();
}

// Redraws a box wholly from its record, so a caller changes the record and then calls this. Both
// branches set panel style, font size, text colour, text and button visibility, because a panel
// may pass from one state to the other and would otherwise keep leftovers.
void Main::_update_slot_ui(BoxSlot& slot) {
    auto* panel = static_cast<engine::Panel*>(slot.panel);
    if (!panel) return;
    auto* label = static_cast<engine::Label*>(slot.label);
    auto* button = static_cast<engine::Button*>(slot.button);
    // Holes are rebuilt at every update rather than restyled, because capacity and fill can both
    // have changed.
    _clear_holes(slot);
    if (!slot.unlocked) {
        panel->set_style(_make_style({0.09, 0.1, 0.12, 0.93}, 18, {1.0, 1.0, 1.0, 0.25}, 2));
        label->set_font_color({1.0f, 1.0f, 1.0f, 1.0f});
        label->set_font_px(LOCKED_FONT_PX);
        label->set_text("+");
        button->set_visible(true);
        button->set_text(format_text("Unlock -$%d", slot.penalty));
        // A locked box shows three grey holes whatever its capacity; the colour passed here has no
        // effect when locked is true.
        _build_holes(slot, 3, 0, slot.color_value, true);
        return;
    }
    // A copy, so lowering the alpha does not change the slot's own colour, which is still used
    // below for border, text and holes.
    Color fill = slot.color_value;
    fill.a = 0.92;
    panel->set_style(_make_style(fill, 18, _darker_color(slot.color_value, 0.52), 4));
    label->set_font_px(NORMAL_FONT_PX);
    label->set_font_color(fc(_text_color_for_background(slot.color_value)));
    // An empty mark gives an empty glyph, and the label then shows the name alone. With the mark
    // "triangle" a box named "Green" reads "▲ Green".
    const std::string glyph = colour_marks.glyph_for_mark(_slot_mark(slot));
    if (slot.color_name.empty())
        label->set_text("EMPTY");
    else
        label->set_text(glyph.empty() ? slot.color_name : glyph + " " + slot.color_name);
    button->set_visible(false);
    _build_holes(slot, slot.capacity, slot.filled, slot.color_value, false);
}

void Main::_clear_holes(BoxSlot& slot) {
    if (!slot.hole_row) return;
    for (std::size_t i = 0; i < slot.hole_row->child_count(); ++i) slot.hole_row->child(i)->queue_free();
}

// Capacity 3 with 2 filled gives two holes in the darkened box colour, then one pale hole. The
// fill is compared by index, so a number above the capacity fills every hole and one of 0 or less
// fills none.
void Main::_build_holes(BoxSlot& slot, int count, int filled, const Color& color, bool locked) {
    if (!slot.hole_row) return;
    for (int i = 0; i < count; ++i) {
        auto* hole = slot.hole_row->emplace_child<engine::Panel>();
        // The styles' radius of 9 is half of this size, which makes the squares round.
        hole->set_min_size({18.0f, 18.0f});
        hole->set_h_flags({false, false});
        hole->set_v_flags({false, false});
        hole->set_filter(engine::PointerFilter::Pass);
        if (locked)
            hole->set_style(_make_style({0.3, 0.33, 0.36, 0.85}, 9, {0.2, 0.24, 0.28, 0.55}, 1));
        else if (i < filled)
            hole->set_style(_make_style(_darker_color(color, 0.8), 9, {1.0, 1.0, 1.0, 1.0}, 1));
        else
            hole->set_style(_make_style({0.92, 0.96, 1.0, 0.88}, 9, {0.2, 0.24, 0.28, 0.55}, 1));
    }
}

void Main::_pulse_slot(BoxSlot& slot) {
    engine::Control* panel = slot.panel;
    if (!panel || !platform_.tweens) return;
    // With the pivot in the top left corner the panel grows to the right and downwards.
    panel->set_pivot({0.0f, 0.0f});
    const glm::vec2 start = panel->scale();
    // Two steps in sequence: 6 percent larger within 0.08 seconds, then back within 0.1 to the
    // scale read above.
    platform_.tweens->start(engine::sequence(engine::track(scale_of(*panel), start * 1.06f, 0.08),
                                             engine::track(scale_of(*panel), start, 0.1)));
}

void Main::_update_ui() {
    // One test covers three labels, because _build_ui creates the title, money and progress lines
    // in the same run.
    if (title_label) {
        title_label->set_text(format_text("LEVEL %d  \u2022  Moves %d", current_level, moves));
        money_label->set_text(format_text("Cash $%d  \u2022  Reward +$%d  \u2022  Debt -$%d  \u2022  Next $%d", money,
                                          base_reward, _current_penalty(), _next_level_debt_preview()));
        progress_label->set_text(_progress_text());
    }
    for (auto& slot : slots) _update_slot_ui(slot);
}

// Has to be called after a change of visibility of the menu or the preview, since it reads their
// state and nothing tells it of a change.
void Main::_place_message_line() {
    if (!message_label) return;
    message_label->set_anchors(0.5f, 1.0f, 0.5f, 1.0f);
    // Between the board and the bottom bar; over a screen, just above the screen's "Close"
    // button, so the notice covers neither that button nor the bottom bar.
    const bool screen_shown = (content_menu_panel && content_menu_panel->visible()) ||
                              (image_preview_panel && image_preview_panel->visible());
    // The menu's lower edge is 72 above the view's, its inset 16 and Close 50 high, so Close ends
    // 138 up and 146 leaves a gap of 8. The line is 74 high, so it covers 146 to 220, or 76 to 150
    // with no screen shown.
    const float bottom = screen_shown ? -146.0f : -76.0f;
    message_label->set_offsets(20.0f - HALF_WIDTH, bottom - 74.0f, HALF_WIDTH - 20.0f, bottom);
}

void Main::_show_message(const std::string& text, double seconds) {
    // Recorded before the label is tested, so the last message is known even when no UI was built.
    last_message = text;
    last_message_seconds = seconds;
    if (!message_label) return;
    message_label->set_text(text);
    // Without tweens nothing would fade the line, so it is shown at once and stays until the next
    // text replaces it. With them, a message of 1.6 seconds takes 0.06 + 1.6 + 0.26 = 1.92 seconds
    // in all.
    if (!platform_.tweens) {
        message_label->set_opacity(1.0f);
        return;
    }
    // Earlier fades keep running: each step starts from the opacity it finds.
    platform_.tweens->start(engine::sequence(engine::track(opacity_of(*message_label), 1.0f, 0.06),
                                             engine::interval(seconds),
                                             engine::track(opacity_of(*message_label), 0.0f, 0.26)));
}

void Main::_set_complete_panel_text(const std::string& text) {
    complete_text = text;
    if (complete_label) complete_label->set_text(text);
}

void Main::_set_complete_panel_visible(bool visible) {
    // The flag follows the request even without a panel, so it holds the state whether or not a UI
    // was built. The message line is not placed anew, since the completion panel does not count as
    // a screen there.
    complete_shown = visible;
    if (complete_panel) complete_panel->set_visible(visible);
}

}  // namespace kelbix
