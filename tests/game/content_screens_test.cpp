#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/host/game_host.h"
#include "engine/image/image_decoder.h"
#include "engine/scene/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/vbox.h"
#include "tests/support/temp_folder.h"
#include "tests/support/fixed_measurer.h"

namespace kelbix::testing {
namespace {

namespace fs = std::filesystem;

using kelbix::testing::FixedMeasurer;

// A file holding "pixels" decodes to a 4 x 3 picture; anything else does not decode.
class FakeDecoder : public engine::ImageDecoder {
public:
    engine::ImageRef decode_file(const std::string& path) const override {
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text != "pixels") return nullptr;
        return engine::Image::make(4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 200));
    }
    // Reduced decodes, as "file name WxH" of the box asked for.
    engine::ImageRef decode_file_fit(const std::string& path, int max_width, int max_height) const override {
        fitted.push_back(path.substr(path.rfind('/') + 1) + " " + std::to_string(max_width) + "x" +
                         std::to_string(max_height));
        return ImageDecoder::decode_file_fit(path, max_width, max_height);
    }
    mutable std::vector<std::string> fitted;
};

// A content root with four packs and an empty player folder, removed afterwards.
struct TempTree {
    TempTree() : root(folder.path()) {
        content = root + "/content";
        user = root + "/user";
        fs::create_directories(user);
        for (const char* file : {"default/a.png", "default/b.png", "ocean/c.png", "classic_cars/d.png",
                                 "classic_cars/e.png", "starter_fun/f.png"}) {
            const fs::path p = fs::path(content) / "image_packs" / file;
            fs::create_directories(p.parent_path());
            std::ofstream(p) << "pixels";
        }
        std::ofstream(fs::path(content) / "image_packs/default/broken.png") << "not an image";
    }
    std::string image(const std::string& rel) const { return content + "/image_packs/" + rel; }

    TempFolder folder{"kelbix-screens"};
    std::string root, content, user;
};

class ContentScreens : public ::testing::Test {
protected:
    ContentScreens() : host(options()) { host.start(); }

    GameHost::Options options() {
        GameHost::Options o;
        o.text = &measurer;
        o.images = &decoder;
        o.content_root = tree.content;
        o.user_dir = tree.user;
        o.view_size_px = {540.0f, 960.0f};
        return o;
    }

    Main& game() { return host.main(); }

    void press(glm::vec2 p, engine::PointerKind kind = engine::PointerKind::MouseButtonPress,
               engine::MouseButton button = engine::MouseButton::Left) {
        host.pointer({kind, p, {}, button, 0});
    }
    void release(glm::vec2 p, engine::PointerKind kind = engine::PointerKind::MouseButtonRelease,
                 engine::MouseButton button = engine::MouseButton::Left) {
        host.pointer({kind, p, {}, button, 0});
    }
    void tap(glm::vec2 p) {
        press(p);
        release(p);
    }
    // Presses the top-most visible button with this text where it is drawn, then lets the
    // frame end so that replaced rows are gone.
    void click(const std::string& text) {
        game()._layout_ui();
        engine::Button* b = host.ui()->find_button(text);
        ASSERT_NE(b, nullptr) << text;
        tap(b->screen_rect().center());
        host.advance(1.0 / 60.0);
    }

    // The texts of a row and everything in it, " | " between them.
    static void collect(const engine::Control& c, std::string& out) {
        if (c.is_queued_for_free() || !c.visible()) return;
        const std::string text = c.inspect_text();
        if (!text.empty()) out += (out.empty() ? "" : " | ") + text;
        for (std::size_t i = 0; i < c.child_count(); ++i) collect(*c.child(i), out);
    }
    // One entry per live row of the menu column.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        const engine::Control& column = *game().content_menu_vbox;
        for (std::size_t i = 0; i < column.child_count(); ++i) {
            if (column.child(i)->is_queued_for_free()) continue;
            std::string text;
            collect(*column.child(i), text);
            out.push_back(text);
        }
        return out;
    }
    // The live row controls whose name is `name`.
    std::vector<engine::Control*> rows_named(const std::string& name) {
        std::vector<engine::Control*> out;
        const engine::Control& column = *game().content_menu_vbox;
        for (std::size_t i = 0; i < column.child_count(); ++i)
            if (!column.child(i)->is_queued_for_free() && column.child(i)->name() == name)
                out.push_back(column.child(i));
        return out;
    }
    bool menu_shown() const { return host.main().content_menu_panel->is_visible_in_tree(); }
    bool preview_shown() const { return host.main().image_preview_panel->is_visible_in_tree(); }

    static engine::Control* find_named(engine::Control& c, const std::string& name) {
        if (c.name() == name) return &c;
        for (std::size_t i = 0; i < c.child_count(); ++i)
            if (engine::Control* f = find_named(*c.child(i), name)) return f;
        return nullptr;
    }
    static engine::Button* button_in(engine::Control& c, const std::string& text) {
        if (auto* b = dynamic_cast<engine::Button*>(&c); b && b->text() == text) return b;
        for (std::size_t i = 0; i < c.child_count(); ++i)
            if (engine::Button* f = button_in(*c.child(i), text)) return f;
        return nullptr;
    }
    // Presses the button with this text inside one row.
    void click_in(engine::Control& row, const std::string& text) {
        game()._layout_ui();
        engine::Button* b = button_in(row, text);
        ASSERT_NE(b, nullptr) << text;
        tap(b->screen_rect().center());
        host.advance(1.0 / 60.0);
    }
    static const engine::ImageView* image_in(engine::Control& thumb) {
        return dynamic_cast<const engine::ImageView*>(thumb.child(0));
    }

    TempTree tree;
    FixedMeasurer measurer;
    FakeDecoder decoder;
    GameHost host;
};

const char* const PACKS_INFO =
    "Active packs decide which images appear behind levels. Bundled starter packs work offline. Log in to Quarrow "
    "to sync owned store packs across apps.";
const char* const GALLERY_INFO =
    "Unlocked images are discovered when you clear levels. Save your favorites into gallery slots. Free slots: 3.";
const char* const OFFERS = "+1 $0.99 | +10 $4.99 | Unlimited $9.99";

TEST_F(ContentScreens, BuiltHiddenBetweenTheHudLinesAndTheBottomBar) {
    game()._layout_ui();
    EXPECT_FALSE(menu_shown());
    EXPECT_FALSE(preview_shown());
    EXPECT_EQ(game().content_menu_panel->name(), "ContentMenu");
    EXPECT_EQ(game().image_preview_panel->name(), "ImagePreview");
    EXPECT_EQ(game().image_preview_label->text(), "Gallery Image");
    EXPECT_EQ(game().image_preview_texture->image(), nullptr);

    // Stacking: completion panel, content menu, preview, in this order on top of the HUD, and
    // the message line over them all so that a notice is never hidden by a screen.
    const engine::Control& root = *game().root_control;
    std::vector<const engine::Control*> order;
    for (std::size_t i = 0; i < root.child_count(); ++i) order.push_back(root.child(i));
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[order.size() - 4], game().complete_panel);
    EXPECT_EQ(order[order.size() - 3], game().content_menu_panel);
    EXPECT_EQ(order[order.size() - 2], game().image_preview_panel);
    EXPECT_EQ(order[order.size() - 1], game().message_label);

    game()._on_packs_pressed();
    game()._layout_ui();
    const engine::Rect menu = game().content_menu_panel->screen_rect();
    const engine::Rect money = game().money_label->screen_rect();
    const engine::Rect bar = game().bottom_row->screen_rect();
    EXPECT_GE(menu.y, money.y + money.h);
    EXPECT_LE(menu.y + menu.h, bar.y);
    EXPECT_GT(menu.h, 960.0f * 0.6f);
    // The list lies between the title and the Close button.
    const engine::Rect list = game().content_menu_scroll->screen_rect();
    const engine::Rect title = game().content_menu_title->screen_rect();
    EXPECT_GE(list.y, title.y + title.h);
    EXPECT_LE(list.y + list.h, menu.y + menu.h);
    EXPECT_FLOAT_EQ(game().content_menu_vbox->screen_rect().w, list.w);

    game()._show_image_preview(tree.image("default/a.png"));
    game()._layout_ui();
    const engine::Rect preview = game().image_preview_panel->screen_rect();
    EXPECT_LE(preview.y, 10.0f);
    EXPECT_GT(preview.y + preview.h, bar.y);           // over the top of the bottom bar
    EXPECT_LT(preview.y + preview.h, bar.y + bar.h);   // but not its lower part
}

TEST_F(ContentScreens, PacksScreenListsTheRegistryAndItsButtonsRedrawIt) {
    click("Packs");
    ASSERT_TRUE(menu_shown());
    EXPECT_EQ(game().content_menu_title->text(), "Image Packs");
    const std::vector<std::string> first = {
        PACKS_INFO,
        "Default Pack\n3 images \u2022 Free \u2022 Active | Deactivate",  // broken.png counts
        "Classic Cars\n2 images \u2022 $1.99 \u2022 Locked | Unlock $1.99",
        "Ocean\n1 images \u2022 $0.99 \u2022 Locked | Unlock $0.99",
        "Starter Fun\n1 images \u2022 Free \u2022 Active | Deactivate",
    };
    EXPECT_EQ(rows(), first);

    // Deactivate, then activate again, through the rows' own buttons.
    engine::Control* starter = rows_named("PackRow")[3];
    game()._layout_ui();
    const engine::Rect card = starter->screen_rect();
    tap({card.x + 20.0f, card.y + card.h * 0.5f});  // on the row's text: nothing happens
    EXPECT_EQ(rows(), first);
    click_in(*starter, "Deactivate");
    EXPECT_EQ(rows()[4], "Starter Fun\n1 images \u2022 Free \u2022 Inactive | Activate");
    EXPECT_EQ(rows()[1], first[1]);
    EXPECT_EQ(rows().size(), first.size());
    click("Activate");
    EXPECT_EQ(rows(), first);

    // Signed out, a packaged pack unlocks at once and its row follows.
    click("Unlock $0.99");
    EXPECT_EQ(rows()[3], "Ocean\n1 images \u2022 $0.99 \u2022 Active | Deactivate");
    EXPECT_EQ(game().last_message, "Unlocked Ocean.");
    EXPECT_TRUE(menu_shown());

    // An unlock for a pack that is gone does nothing.
    game()._on_unlock_pack_pressed("no_such_pack");
    EXPECT_EQ(rows()[3], "Ocean\n1 images \u2022 $0.99 \u2022 Active | Deactivate");

    // Pressing Gallery replaces the screen in the same menu; Close hides it.
    click("Gallery");
    EXPECT_EQ(game().content_menu_title->text(), "Gallery");
    EXPECT_TRUE(rows_named("PackRow").empty());
    click("Close");
    EXPECT_FALSE(menu_shown());
}

// Rows made by hand show each state's words, whatever the registry came from.
TEST_F(ContentScreens, PackRowTextsPerState) {
    struct Case {
        bool unlocked, active;
        const char* price;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {false, false, "$1.99", "Heavy Metal\n12 images \u2022 $1.99 \u2022 Locked | Unlock $1.99"},
        {false, false, "Owned", "Heavy Metal\n12 images \u2022 Owned \u2022 Locked | Unlock Owned"},
        {true, false, "Free", "Heavy Metal\n12 images \u2022 Free \u2022 Inactive | Activate"},
        {true, true, "Owned", "Heavy Metal\n12 images \u2022 Owned \u2022 Active | Deactivate"},
    };
    for (const Case& c : cases) {
        ImagePack pack;
        pack.id = "heavy_metal";
        pack.title = "Heavy Metal";
        pack.price_label = c.price;
        pack.unlocked = c.unlocked;
        pack.active = c.active;
        pack.image_paths.assign(12, "x.png");
        game()._open_content_menu("Image Packs");
        game()._add_pack_row(pack);
        host.advance(1.0 / 60.0);
        EXPECT_EQ(rows(), std::vector<std::string>{c.expected});
    }
}

TEST_F(ContentScreens, GalleryScreenRowsSlotsAndRemove) {
    click("Gallery");
    EXPECT_EQ(game().content_menu_title->text(), "Gallery");
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          GALLERY_INFO, "Saved 0 / 3 slots \u2022 Discovered 0 images", OFFERS,
                          "No saved images yet. Clear a level, then tap Save Image on the completion screen."}));

    game().saved_gallery_paths = {tree.image("default/a.png"), tree.image("default/broken.png")};
    game().discovered_image_paths = {tree.image("default/a.png"), tree.image("default/broken.png"),
                                     tree.image("ocean/c.png")};
    click("Gallery");
    const std::vector<std::string> shown = {
        GALLERY_INFO,
        "Saved 2 / 3 slots \u2022 Discovered 3 images",
        OFFERS,
        "a.png\nTap thumbnail or View to enlarge. | View | Remove",
        "broken.png\nTap thumbnail or View to enlarge. | View | Remove",
    };
    EXPECT_EQ(rows(), shown);
    // Thumbnails: the picture when it decodes, empty when it does not.
    const auto gallery_rows = rows_named("GalleryRow");
    ASSERT_EQ(gallery_rows.size(), 2u);
    const engine::ImageView* good = image_in(*find_named(*gallery_rows[0], "Thumbnail"));
    const engine::ImageView* bad = image_in(*find_named(*gallery_rows[1], "Thumbnail"));
    ASSERT_NE(good, nullptr);
    ASSERT_NE(good->image(), nullptr);
    EXPECT_EQ(good->image()->width, 4);
    EXPECT_EQ(bad->image(), nullptr);

    click("+1 $0.99");
    EXPECT_EQ(game().gallery_slots, 4);
    EXPECT_EQ(rows()[1], "Saved 2 / 4 slots \u2022 Discovered 3 images");
    click("Unlimited $9.99");
    EXPECT_EQ(rows()[1], "Saved 2 / 9999 slots \u2022 Discovered 3 images");
    click("+10 $4.99");
    EXPECT_EQ(rows()[1], "Saved 2 / 10009 slots \u2022 Discovered 3 images");
    EXPECT_EQ(rows()[2], OFFERS);  // always on offer

    click_in(*rows_named("GalleryRow")[0], "Remove");
    EXPECT_EQ(game().saved_gallery_paths, std::vector<std::string>{tree.image("default/broken.png")});
    EXPECT_EQ(rows(), (std::vector<std::string>{GALLERY_INFO, "Saved 1 / 10009 slots \u2022 Discovered 3 images",
                                               OFFERS, shown[4]}));
}

// A name with no space to break at ends in "…" inside its row; a list longer than the menu shows
// its scroll bar, and rows leave the bar its room. On a wide view the menu keeps its width.
TEST_F(ContentScreens, LongNamesStayInsideTheirRowsAndALongListShowsItScrolls) {
    const std::string long_name = std::string(120, 'x') + ".png";
    click("Packs");
    EXPECT_FALSE(game().content_menu_scroll->shows_bar());  // the packs fit
    for (int i = 0; i < 12; ++i) game().saved_gallery_paths.push_back(tree.image("default/" + long_name));
    game().gallery_slots = 9999;
    click("Gallery");
    game()._layout_ui();
    const engine::ScrollList& list = *game().content_menu_scroll;
    EXPECT_TRUE(list.shows_bar());
    const engine::Rect thumb = list.bar_thumb_rect();
    EXPECT_GT(thumb.h, 0.0f);
    EXPECT_LT(thumb.h, list.rect().h);
    const std::vector<engine::Control*> gallery = rows_named("GalleryRow");
    ASSERT_EQ(gallery.size(), 12u);
    for (engine::Control* row : gallery) {
        const engine::Rect card = row->rect();
        EXPECT_LE(card.x + card.w, list.bar_track_rect().x);
        auto* label = dynamic_cast<engine::Label*>(row->child(0)->child(1));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), long_name + "\nTap thumbnail or View to enlarge.");
        ASSERT_FALSE(label->lines().empty());
        EXPECT_TRUE(label->lines()[0].ends_with("\u2026"));
        for (const std::string& line : label->lines())
            EXPECT_LE(measurer.measure(line, label->font_px()), label->rect().w) << line;
        EXPECT_LE(label->rect().x + label->rect().w, card.x + card.w);
    }

    const float portrait_width = game().content_menu_panel->rect().w;
    host.resize({1920.0f, 1080.0f});
    game()._layout_ui();
    const engine::Rect menu = game().content_menu_panel->rect();
    const float layout_width = 1920.0f / game()._ui_scale();
    EXPECT_FLOAT_EQ(menu.w, portrait_width);
    EXPECT_NEAR(menu.x + menu.w * 0.5f, layout_width * 0.5f, 0.5f);
}

TEST_F(ContentScreens, PreviewOpensOverTheGalleryAndCloseReturnsToIt) {
    game().saved_gallery_paths = {tree.image("default/a.png"), tree.image("default/broken.png")};
    click("Gallery");
    const std::vector<std::string> gallery = rows();

    click_in(*rows_named("GalleryRow")[0], "View");
    ASSERT_TRUE(preview_shown());
    EXPECT_EQ(game().image_preview_label->text(), "a.png");
    ASSERT_NE(game().image_preview_texture->image(), nullptr);
    EXPECT_EQ(game().image_preview_texture->image()->height, 3);
    // The preview lies over the gallery and catches presses over its whole area, image included.
    game()._layout_ui();
    const glm::vec2 on_image = game().image_preview_texture->screen_rect().center();
    using engine::PointerKind;
    EXPECT_TRUE(host.ui()->handle_pointer({PointerKind::TouchPress, on_image, {}, engine::MouseButton::None, 0}));
    host.ui()->handle_pointer({PointerKind::TouchRelease, on_image, {}, engine::MouseButton::None, 0});
    EXPECT_TRUE(preview_shown());

    click("Close");  // the preview's, drawn over the menu's
    EXPECT_FALSE(preview_shown());
    EXPECT_TRUE(menu_shown());
    EXPECT_EQ(rows(), gallery);

    // An image that does not decode: a notice, and the preview stays as it was.
    game()._show_image_preview(tree.image("default/broken.png"));
    EXPECT_FALSE(preview_shown());
    EXPECT_EQ(game().last_message, "Could not load gallery image.");
    EXPECT_DOUBLE_EQ(game().last_message_seconds, 1.6);
    EXPECT_EQ(game().message_label->text(), "Could not load gallery image.");
    EXPECT_TRUE(menu_shown());
    game()._show_image_preview(tree.image("default/a.png"));
    game()._show_image_preview(tree.image("missing.png"));
    EXPECT_TRUE(preview_shown());
    EXPECT_EQ(game().image_preview_label->text(), "a.png");
}

TEST_F(ContentScreens, ThumbnailOpensThePreviewOnALeftPressOrATouch) {
    game().saved_gallery_paths = {tree.image("default/a.png")};
    click("Gallery");
    game()._layout_ui();
    const glm::vec2 at = find_named(*rows_named("GalleryRow")[0], "Thumbnail")->screen_rect().center();

    press(at, engine::PointerKind::MouseButtonPress, engine::MouseButton::Right);
    release(at, engine::PointerKind::MouseButtonRelease, engine::MouseButton::Right);
    EXPECT_FALSE(preview_shown());

    press(at);
    EXPECT_TRUE(preview_shown());  // before the release
    release(at);
    EXPECT_EQ(game().image_preview_label->text(), "a.png");
    game()._close_image_preview();

    press(at, engine::PointerKind::TouchPress);
    EXPECT_TRUE(preview_shown());
    release(at, engine::PointerKind::TouchRelease);
}

TEST_F(ContentScreens, ThumbnailsDecodeAtTheirSizeOnceAndGoWithTheScreen) {
    using Paths = std::vector<std::string>;
    game().saved_gallery_paths = {tree.image("default/a.png"), tree.image("ocean/c.png"),
                                  tree.image("default/broken.png")};
    const auto thumbnails = [&] {
        std::vector<engine::ImageRef> out;
        for (engine::Control* row : rows_named("GalleryRow"))
            out.push_back(image_in(*find_named(*row, "Thumbnail"))->image());
        return out;
    };
    decoder.fitted.clear();
    click("Gallery");
    EXPECT_EQ(decoder.fitted, (Paths{"a.png 112x84", "c.png 112x84", "broken.png 112x84"}));
    const auto shown = thumbnails();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0] && shown[1]);

    // Redraws of the screen on display decode nothing again.
    decoder.fitted.clear();
    click("+1 $0.99");
    click_in(*rows_named("GalleryRow")[2], "Remove");
    EXPECT_EQ(decoder.fitted, Paths{});
    EXPECT_EQ(thumbnails(), (std::vector<engine::ImageRef>{shown[0], shown[1]}));

    // The preview decodes for the view, holds its picture only while shown, and its Close leaves
    // the thumbnails be.
    click_in(*rows_named("GalleryRow")[1], "View");
    EXPECT_EQ(decoder.fitted, Paths{"c.png 960x960"});
    ASSERT_TRUE(preview_shown());
    EXPECT_TRUE(game().image_preview_texture->image());
    click("Close");
    EXPECT_FALSE(game().image_preview_texture->image());
    EXPECT_EQ(thumbnails(), (std::vector<engine::ImageRef>{shown[0], shown[1]}));

    // Closing the screen, or another screen taking the menu, lets every thumbnail go.
    click("Close");
    ASSERT_FALSE(menu_shown());
    EXPECT_TRUE(game().gallery_thumbnails.empty());
    for (const engine::ImageRef& image : thumbnails()) EXPECT_FALSE(image);
    decoder.fitted.clear();
    click("Gallery");
    EXPECT_EQ(decoder.fitted, (Paths{"a.png 112x84", "c.png 112x84"}));
    click("Packs");
    EXPECT_TRUE(game().gallery_thumbnails.empty());

    // A larger view draws larger thumbnails, decoded at that size.
    host.resize({1080.0f, 1920.0f});
    decoder.fitted.clear();
    click("Gallery");
    EXPECT_EQ(decoder.fitted, (Paths{"a.png 224x168", "c.png 224x168"}));
}

// A tap on a screw lying under the open menu takes nothing; with the menu closed the same tap
// is a move.
TEST_F(ContentScreens, PressesOnTheMenuNeverReachTheBoard) {
    click("Packs");
    game()._layout_ui();
    const engine::Rect menu = game().content_menu_panel->screen_rect();
    int id = -1;
    glm::vec2 at{0.0f};
    for (const auto& s : game().screws) {
        if (s.removed || !game()._part_exposed(game().parts[static_cast<std::size_t>(s.part_id)])) continue;
        const glm::vec2 p = game().camera->world_to_screen(s.node->world_position(), host.view_size());
        if (menu.contains(p)) {
            id = s.id;
            at = p;
            break;
        }
    }
    ASSERT_GE(id, 0);
    const std::string color = game().screws[static_cast<std::size_t>(id)].color_name;
    game().slots[0].color_name = color;
    game().slots[0].filled = 0;

    tap(at);
    EXPECT_FALSE(game().screws[static_cast<std::size_t>(id)].removed);
    EXPECT_EQ(game().moves, 0);
    EXPECT_EQ(game().wrong_tap_penalty_total, 0);
    // A drag over the menu does not turn the board either.
    const glm::vec3 rotation = game().board_root->rotation_degrees();
    press(at);
    host.pointer({engine::PointerKind::MouseMotion, at + glm::vec2(80.0f, 0.0f), {80.0f, 0.0f},
                  engine::MouseButton::None, 0});
    release(at + glm::vec2(80.0f, 0.0f));
    EXPECT_EQ(game().board_root->rotation_degrees(), rotation);

    // The bottom bar stays usable, and a level start leaves the menu as it was.
    const std::vector<std::string> packs = rows();
    click("Next \u203a");
    EXPECT_EQ(game().current_level, 2);
    EXPECT_TRUE(menu_shown());
    EXPECT_EQ(rows(), packs);
    click("\u2039 Prev");
    click("Close");

    ASSERT_FALSE(menu_shown());
    game().slots[0].color_name = color;
    game().slots[0].filled = 0;
    tap(at);
    EXPECT_TRUE(game().screws[static_cast<std::size_t>(id)].removed);
}

// Without an interface every screen operation is a no-op.
TEST(ContentScreensHeadless, ScreensDoNothingWithoutAnInterface) {
    GameHost::Options o;
    o.display = false;
    o.content_root = "/nonexistent";
    o.user_dir = "/nonexistent";
    GameHost host(o);
    host.start();
    Main& game = host.main();
    game._on_packs_pressed();
    game._on_gallery_pressed();
    game._show_image_preview("/nonexistent/a.png");
    game._close_image_preview();
    game._close_content_menu();
    EXPECT_EQ(game.content_menu_panel, nullptr);
    EXPECT_EQ(game.image_preview_panel, nullptr);
    EXPECT_NE(game.last_message, "Could not load gallery image.");
}

}  // namespace
}  // namespace kelbix::testing
