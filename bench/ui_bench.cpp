#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/hbox.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/utf8.h"
#include "engine/ui/vbox.h"

namespace {

class FixedAdvanceMeasurer : public engine::TextMeasurer {
public:
    float line_height(float font_px) const override { return font_px * 1.25f; }
    float measure(const std::string& utf8, float font_px) const override {
        return static_cast<float>(engine::utf8_length(utf8)) * font_px * 0.55f;
    }
};

engine::StyleBox style(glm::vec4 fill, float radius, glm::vec4 border, float width) {
    return {fill, radius, border, width};
}

// The game's HUD in shape: lines over a shadow band, four box panels with label, holes and
// unlock button, a wrapped message line and a bottom bar of six buttons.
void build_hud(engine::UiRoot& ui) {
    using engine::PointerFilter;
    using engine::TextAlign;
    auto* layer = ui.root().emplace_child<engine::Control>("RootControl");
    layer->set_full_rect();
    layer->set_filter(PointerFilter::Pass);

    auto* shadow = layer->emplace_child<engine::Panel>("TopShadow");
    shadow->set_anchors(0, 0, 1, 0.25f);
    shadow->set_filter(PointerFilter::Pass);
    shadow->set_style(style({0.02f, 0.07f, 0.12f, 0.18f}, 0, {}, 0));

    auto* top = layer->emplace_child<engine::VBox>("Top");
    top->set_anchors(0, 0, 1, 0);
    top->set_offsets(24, 48, -24, 0);
    top->set_spacing(10);
    auto line = [&](const char* name, const char* text, float px) {
        auto* l = top->emplace_child<engine::Label>(text, name);
        l->set_font_px(px);
        l->set_h_align(TextAlign::Center);
        return l;
    };
    line("Title", "LEVEL 12  \u2022  Moves 31", 44);
    line("Money", "Cash $-40  \u2022  Reward +$115  \u2022  Debt -$0  \u2022  Next $0", 30);
    auto* box_row = top->emplace_child<engine::HBox>("BoxRow");
    box_row->set_spacing(8);
    for (int i = 0; i < 4; ++i) {
        auto* box = box_row->emplace_child<engine::Panel>();
        box->set_h_expand(true);
        box->set_min_size({0, 108});
        box->set_filter(PointerFilter::Pass);
        box->set_style(style({0.9f, 0.3f, 0.3f, 0.92f}, 18, {0.5f, 0.1f, 0.1f, 1}, 4));
        auto* column = box->emplace_child<engine::VBox>();
        column->set_full_rect(8);
        column->set_spacing(4);
        auto* label = column->emplace_child<engine::Label>(i < 2 ? "Crimson" : "+");
        label->set_wrap(true);
        label->set_align(TextAlign::Center, TextAlign::Center);
        label->set_v_expand(true);
        auto* holes = column->emplace_child<engine::HBox>();
        holes->set_spacing(4);
        holes->set_alignment(TextAlign::Center);
        for (int h = 0; h < 3; ++h) {
            auto* hole = holes->emplace_child<engine::Panel>();
            hole->set_min_size({18, 18});
            hole->set_filter(PointerFilter::Pass);
            hole->set_style(style({0.92f, 0.96f, 1, 0.88f}, 9, {0.2f, 0.24f, 0.28f, 0.55f}, 1));
        }
        auto* unlock = column->emplace_child<engine::Button>("Unlock -$100");
        unlock->set_min_size({0, 34});
        unlock->set_visible(i >= 2);
    }
    line("Progress", "Screws left 42  \u2022  Panels 18", 26);
    line("Helper", "Tap exposed screws matching the top boxes. Clear panels to reveal inner layers.",
         24)
        ->set_wrap(true);

    auto* message = layer->emplace_child<engine::Label>("Box 3 needs $100", "Message");
    message->set_anchors(0, 0.72f, 1, 0.8f);
    message->set_offsets(40, 0, -40, 0);
    message->set_wrap(true);
    message->set_align(TextAlign::Center, TextAlign::Center);
    message->set_opacity(0.7f);

    auto* bottom = layer->emplace_child<engine::HBox>("BottomRow");
    bottom->set_anchors(0, 1, 1, 1);
    bottom->set_offsets(16, -96, -16, -24);
    bottom->set_spacing(8);
    for (const char* t : {"\u2039 Prev", "\u21bb Redo", "Next \u203a", "Packs", "Gallery",
                          "Account"}) {
        auto* b = bottom->emplace_child<engine::Button>(t);
        b->set_h_expand(true);
        b->set_min_size({0, 50});
    }
}

// Times one frame of `ui` at the phone size: a whole layout first when `relayout`, then drawing.
// The last frame's commands stay in `list`.
void time_frames(benchmark::State& state, engine::UiRoot& ui, engine::DrawList& list, bool relayout) {
    for (auto _ : state) {
        if (relayout) ui.invalidate_layout();
        ui.layout({1080, 1920});
        list.clear();
        ui.draw(list);
        benchmark::DoNotOptimize(list.commands.data());
    }
}

// A full pass every frame, as after a resize or a HUD refresh.
void BM_HudLayoutAndDraw(benchmark::State& state) {
    FixedAdvanceMeasurer measurer;
    engine::UiRoot ui(measurer);
    build_hud(ui);
    engine::DrawList list;
    time_frames(state, ui, list, true);
    state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_HudLayoutAndDraw);

// The usual frame: nothing changed, so layout is skipped and only drawing is recorded.
void BM_HudDrawOnly(benchmark::State& state) {
    FixedAdvanceMeasurer measurer;
    engine::UiRoot ui(measurer);
    build_hud(ui);
    engine::DrawList list;
    time_frames(state, ui, list, false);
}
BENCHMARK(BM_HudDrawOnly);

// A screen over the whole view, short of its margin, that Escape hides.
engine::Panel* add_screen(engine::UiRoot& ui, const char* name, float margin) {
    auto* screen = ui.root().emplace_child<engine::Panel>(name);
    screen->set_full_rect(margin);
    ui.set_cancel_handler(*screen, [screen] { screen->set_visible(false); });
    return screen;
}

// A Gallery screen with an unlimited gallery: rows of a caption and two buttons in a scrolling
// list on a screen Escape closes, over the HUD. One Tab walks the screen's controls and, going
// below the fold, scrolls; the relayout that follows costs what a wheel step costs and takes
// most of the time. A key press should stay under 2 ms with 5,000 rows.
void BM_TabThroughLongScreen(benchmark::State& state) {
    FixedAdvanceMeasurer measurer;
    engine::UiRoot ui(measurer);
    build_hud(ui);
    auto* screen = add_screen(ui, "ContentMenu", 12);
    auto* list = screen->emplace_child<engine::ScrollList>();
    list->set_full_rect(16);
    auto* column = list->emplace_child<engine::VBox>();
    column->set_spacing(10);
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto* row = column->emplace_child<engine::HBox>();
        row->set_spacing(10);
        row->emplace_child<engine::Label>("image_" + std::to_string(i) + ".png")->set_h_expand(true);
        row->emplace_child<engine::Button>("View");
        row->emplace_child<engine::Button>("Remove");
    }
    ui.layout({1080, 1920});
    for (auto _ : state) {
        ui.handle_key({engine::Key::Tab, true, false});
        benchmark::DoNotOptimize(ui.focused());
    }
}
BENCHMARK(BM_TabThroughLongScreen)->Arg(100)->Arg(5000);

// The usual frame with a screen open and a control focused: drawing asks which screen is on
// top for the focus ring.
void BM_HudDrawWithFocusedScreen(benchmark::State& state) {
    FixedAdvanceMeasurer measurer;
    engine::UiRoot ui(measurer);
    build_hud(ui);
    auto* screen = add_screen(ui, "ContentMenu", 12);
    add_screen(ui, "ImagePreview", 8)->set_visible(false);
    screen->emplace_child<engine::Button>("Close")->set_offsets(0, 0, 400, 50);
    ui.layout({1080, 1920});
    ui.handle_key({engine::Key::Tab, true, false});
    engine::DrawList list;
    time_frames(state, ui, list, false);
}
BENCHMARK(BM_HudDrawWithFocusedScreen);

// A gallery screen of many rows whose long file names are cut to fit: the list lays out every
// row and shows its scroll bar; rows below the view are skipped when drawing.
void BM_LongListLayoutAndDraw(benchmark::State& state) {
    FixedAdvanceMeasurer measurer;
    engine::UiRoot ui(measurer);
    auto* list = ui.root().emplace_child<engine::ScrollList>();
    list->set_offsets(24, 140, 1056, 1760);
    auto* column = list->emplace_child<engine::VBox>();
    column->set_spacing(10);
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto* card = column->emplace_child<engine::Panel>();
        card->set_style(style({1, 1, 1, 0.06f}, 14, {1, 1, 1, 0.14f}, 1));
        auto* row = card->emplace_child<engine::HBox>();
        row->set_full_rect(10);
        row->set_spacing(10);
        auto* thumb = row->emplace_child<engine::Panel>();
        thumb->set_min_size({224, 168});
        auto* label = row->emplace_child<engine::Label>(std::string(160, 'a' + static_cast<char>(i % 26)) +
                                                        ".png\nTap thumbnail or View to enlarge.");
        label->set_wrap(true);
        label->set_ellipsis(true);
        label->set_font_px(28);
        label->set_h_expand(true);
        auto* view = row->emplace_child<engine::Button>("View");
        view->set_min_size({192, 76});
    }
    engine::DrawList list_out;
    time_frames(state, ui, list_out, true);
    state.counters["commands"] = static_cast<double>(list_out.commands.size());
}
BENCHMARK(BM_LongListLayoutAndDraw)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
