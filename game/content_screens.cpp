// The shared content menu with the Packs and Gallery screens, and the image preview. Screens keep
// nothing of their own: every showing rebuilds its rows from the controller's fields.
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/image/image_decoder.h"
#include "engine/io/file_system.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox.h"
#include "game/main.h"

namespace kelbix {

namespace {

using engine::TextAlign;

// Opaque, so nothing of the HUD or the completion panel shows through a screen.
const Color MENU_FILL{0.04, 0.07, 0.12, 1.0};
const Color MENU_BORDER{0.55, 0.78, 1.0, 0.5};
const Color ROW_FILL{1.0, 1.0, 1.0, 0.06};
const Color ROW_BORDER{1.0, 1.0, 1.0, 0.14};
const Color THUMB_FILL{0.0, 0.0, 0.0, 0.35};
const Color PLAIN_BG{0.03, 0.08, 0.14, 0.86};
const Color PLAIN_BORDER{0.55, 0.78, 1.0, 0.34};
const Color BLUE_BG{0.12, 0.28, 0.45, 0.95};
const Color BLUE_BORDER{0.62, 0.9, 1.0, 0.65};
const Color GREEN_BG{0.13, 0.35, 0.22, 0.95};
const Color GREEN_BORDER{0.62, 1.0, 0.75, 0.65};
const Color GOLD_BG{0.24, 0.2, 0.08, 0.95};
const Color GOLD_BORDER{1.0, 0.86, 0.35, 0.8};
const Color RED_BG{0.36, 0.12, 0.12, 0.95};
const Color RED_BORDER{1.0, 0.62, 0.62, 0.65};

constexpr float ROW_BUTTON_WIDTH = 128.0f;
// Thumbnail panel size in layout units, not pixels: _load_gallery_thumbnail multiplies both by the
// UI scale, so at a scale of 1.5 pictures are decoded to fit 168 by 126 pixels.
constexpr float THUMB_WIDTH = 112.0f;
constexpr float THUMB_HEIGHT = 84.0f;
// The layout width: the view is never narrower, and the menu keeps it, centred, on wide views.
constexpr float HALF_WIDTH = Main::UI_LAYOUT_WIDTH / 2.0f;

// The part after the last slash, for labels: "a/b/c.png" gives "c.png". A path without a slash
// comes back whole, and one that ends in a slash gives an empty string.
std::string file_name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empties every image view below `control`.
void clear_images(engine::Control& control) {
    // The cast gives null for other controls, so the walk can start anywhere. The whole subtree is
    // searched because a picture sits deep below the column, inside card, row and thumbnail panel.
    if (auto* view = dynamic_cast<engine::ImageView*>(&control)) view->set_image(nullptr);
    for (std::size_t i = 0; i < control.child_count(); ++i) clear_images(*control.child(i));
}

}  // namespace

engine::Label* Main::_add_menu_label(engine::Control& parent, const std::string& text_value, float font_px,
                                     bool wrap) {
    auto* label = parent.emplace_child<engine::Label>(text_value);
    label->set_wrap(wrap);
    // A file name or address without spaces cannot wrap; it ends in "…" inside its row instead.
    label->set_ellipsis(true);
    label->set_font_px(font_px);
    label->set_font_color({0.9f, 0.95f, 1.0f, 1.0f});
    label->set_filter(engine::PointerFilter::Pass);
    return label;
}

engine::HBox* Main::_add_menu_button_row(engine::VBox& column, const char* name) {
    auto* row = column.emplace_child<engine::HBox>(name);
    row->set_spacing(8.0f);
    row->set_filter(engine::PointerFilter::Pass);
    return row;
}

void Main::_build_content_menu_panel() {
    // Without a root control nothing is built; _open_content_menu then gives up early, and the row
    // helpers test content_menu_vbox for the same case.
    if (!root_control) return;
    // Between the cash line and the bottom bar, so both stay in sight and the bar usable.
    content_menu_panel = root_control->emplace_child<engine::Panel>("ContentMenu");
    // Both side anchors sit on the view's middle, so the width is fixed at the layout width less
    // 12 on either side, while the top and bottom anchors let the height follow the view.
    content_menu_panel->set_anchors(0.5f, 0.0f, 0.5f, 1.0f);
    content_menu_panel->set_offsets(12.0f - HALF_WIDTH, 66.0f, HALF_WIDTH - 12.0f, -72.0f);
    content_menu_panel->set_style(_make_style(MENU_FILL, 22, MENU_BORDER, 2));
    content_menu_panel->set_filter(engine::PointerFilter::Stop);
    content_menu_panel->set_visible(false);

    // The column holds title, list and Close in that order. Only the list expands, so it takes the
    // spare height and Close stays at the lower edge, outside the scrolled part.
    auto* column = content_menu_panel->emplace_child<engine::VBox>();
    column->set_full_rect(16.0f);
    column->set_spacing(12.0f);
    column->set_filter(engine::PointerFilter::Pass);

    content_menu_title = column->emplace_child<engine::Label>();
    content_menu_title->set_align(TextAlign::Center, TextAlign::Center);
    content_menu_title->set_font_px(22.0f);
    content_menu_title->set_font_color({1.0f, 1.0f, 1.0f, 1.0f});
    content_menu_title->set_filter(engine::PointerFilter::Pass);

    content_menu_scroll = column->emplace_child<engine::ScrollList>("ContentScroll");
    content_menu_scroll->set_v_expand(true);
    content_menu_scroll->set_filter(engine::PointerFilter::Stop);

    // Rows go in here: _open_content_menu frees every child of this column on a redraw, so
    // anything lasting belongs in the outer column.
    content_menu_vbox = content_menu_scroll->emplace_child<engine::VBox>("ContentColumn");
    content_menu_vbox->set_spacing(10.0f);
    content_menu_vbox->set_filter(engine::PointerFilter::Pass);

    _add_menu_close_button(*column, [this] { _close_content_menu(); });
    // Escape closes it as its Close does, once no preview lies over it.
    if (platform_.ui) platform_.ui->set_cancel_handler(*content_menu_panel, [this] { _close_content_menu(); });
}

void Main::_build_image_preview_panel() {
    if (!root_control) return;
    // Over everything but the lower edge of the bottom bar.
    image_preview_panel = root_control->emplace_child<engine::Panel>("ImagePreview");
    image_preview_panel->set_anchors(0.0f, 0.0f, 1.0f, 1.0f);
    image_preview_panel->set_offsets(8.0f, 8.0f, -8.0f, -34.0f);
    image_preview_panel->set_style(_make_style({0.02, 0.03, 0.06, 1.0}, 22, MENU_BORDER, 2));
    image_preview_panel->set_filter(engine::PointerFilter::Stop);
    image_preview_panel->set_visible(false);

    auto* column = image_preview_panel->emplace_child<engine::VBox>();
    column->set_full_rect(16.0f);
    column->set_spacing(12.0f);
    column->set_filter(engine::PointerFilter::Pass);

    image_preview_label = column->emplace_child<engine::Label>("Gallery Image");
    image_preview_label->set_align(TextAlign::Center, TextAlign::Center);
    image_preview_label->set_wrap(true);
    image_preview_label->set_ellipsis(true);
    image_preview_label->set_font_px(18.0f);
    image_preview_label->set_font_color({1.0f, 1.0f, 1.0f, 1.0f});
    image_preview_label->set_filter(engine::PointerFilter::Pass);

    image_preview_texture = column->emplace_child<engine::ImageView>("PreviewImage");
    image_preview_texture->set_v_expand(true);
    image_preview_texture->set_filter(engine::PointerFilter::Pass);

    _add_menu_close_button(*column, [this] { _close_image_preview(); });
    // A cancel handler of its own: Escape here hides the preview alone and leaves a content menu
    // below it open with its rows.
    if (platform_.ui) platform_.ui->set_cancel_handler(*image_preview_panel, [this] { _close_image_preview(); });
}

// Empties the menu and shows it under the given title, ready for the caller to add its rows. The
// title is also how a screen is recognised: the same title means a redraw, a different one a
// change of screen.
void Main::_open_content_menu(const std::string& title) {
    if (!content_menu_panel) return;
    // A screen opened anew starts at its top; a redraw of the one on display keeps its place.
    if (!content_menu_panel->visible() || content_menu_title->text() != title)
        content_menu_scroll->set_scroll_offset(0.0f);
    // Another screen takes the menu: the gallery's pictures go with its rows, freed below.
    if (content_menu_title->text() != title) gallery_thumbnails.clear();
    // Set only after both tests above, which need the old title to tell a redraw from a change of
    // screen.
    content_menu_title->set_text(title);
    // Freeing is queued because a redraw can start in the press handler of a button in one of
    // these rows, as Unlock does. The loop relies on this too: if children left at once, the next
    // one would slide into the freed index and be skipped.
    for (std::size_t i = 0; i < content_menu_vbox->child_count(); ++i) content_menu_vbox->child(i)->queue_free();
    content_menu_panel->set_visible(true);
    _place_message_line();
}

void Main::_close_content_menu() {
    if (content_menu_panel) content_menu_panel->set_visible(false);
    // Must follow the visibility change, because the message line's place is worked out from which
    // panels are visible.
    _place_message_line();
    // The hidden rows stay in the column until the next opening, so their pictures have to be
    // dropped explicitly. Opening the gallery again decodes them anew.
    _release_gallery_thumbnails();
}

void Main::_add_menu_close_button(engine::VBox& column, std::function<void()> target) {
    auto* close = column.emplace_child<engine::Button>("Close");
    close->set_min_size({0.0f, 50.0f});
    close->set_font_px(NORMAL_FONT_PX);
    close->set_filter(engine::PointerFilter::Stop);
    _style_action_button(*close, PLAIN_BG, PLAIN_BORDER);
    close->set_on_pressed(std::move(target));
}

// Builds a card in the scrolled column and returns the row inside it, not the card, since the
// contents belong in the row. Null means that there is no menu, and callers then skip the entry.
engine::HBox* Main::_add_menu_row_card(const std::string& name) {
    if (!content_menu_vbox) return nullptr;
    auto* card = content_menu_vbox->emplace_child<engine::Panel>(name);
    card->set_style(_make_style(ROW_FILL, 14, ROW_BORDER, 1));
    card->set_filter(engine::PointerFilter::Pass);
    auto* row = card->emplace_child<engine::HBox>();
    row->set_full_rect(10.0f);
    row->set_spacing(10.0f);
    row->set_cross_alignment(TextAlign::Center);
    row->set_filter(engine::PointerFilter::Pass);
    return row;
}

void Main::_add_menu_info(const std::string& text_value) {
    if (!content_menu_vbox) return;
    _add_menu_label(*content_menu_vbox, text_value, 14.0f, true);
}

// Null in gives null out, so a row that was not made needs no test by the caller. Expanding
// buttons with no minimum width share the row between them.
engine::Button* Main::_add_small_menu_button(engine::HBox* parent, const std::string& text_value,
                                             std::function<void()> target) {
    if (!parent) return nullptr;
    auto* button = parent->emplace_child<engine::Button>(text_value);
    button->set_h_expand(true);
    button->set_min_size({0.0f, 44.0f});
    button->set_font_px(14.0f);
    button->set_filter(engine::PointerFilter::Stop);
    _style_action_button(*button, BLUE_BG, BLUE_BORDER);
    button->set_on_pressed(std::move(target));
    return button;
}

engine::ImageRef Main::_load_gallery_texture(const std::string& path) const {
    return _load_background_texture(path);
}

// The first row built pays for the whole gallery: with five new pictures saved, the first call
// decodes five and the next four find theirs in the map. A failed decode is stored as an empty
// image, so it is not tried again until the map is cleared.
engine::ImageRef Main::_load_gallery_thumbnail(const std::string& path) {
    if (const auto found = gallery_thumbnails.find(path); found != gallery_thumbnails.end()) return found->second;
    // The rows being built ask for every saved picture in turn: all that are missing are decoded
    // now, side by side where the decoder can, at the thumbnail's own pixel size.
    std::vector<std::string> missing;
    // insert reports whether the path was new, so a path saved twice is decoded once: a, b, a
    // leaves a and b missing.
    std::set<std::string> taken;
    for (const std::string& saved : saved_gallery_paths)
        if (!gallery_thumbnails.count(saved) && taken.insert(saved).second) missing.push_back(saved);
    if (taken.insert(path).second) missing.push_back(path);
    const float scale = _ui_scale();
    // Rounded up so that the decoded box is never smaller than the thumbnail's: at a scale of 1.3,
    // 145.6 by 109.2 becomes 146 by 110.
    const int width = static_cast<int>(std::ceil(THUMB_WIDTH * scale));
    const int height = static_cast<int>(std::ceil(THUMB_HEIGHT * scale));
    // A saved path naming a FIFO or a device comes back empty at once: the decoder opens only
    // regular files.
    std::vector<engine::ImageRef> images(missing.size());
    if (platform().images) images = platform().images->decode_files_fit(missing, width, height);
    // Pads a shorter answer with empty images, so the loop below can index both lists by the same
    // i.
    images.resize(missing.size());
    for (std::size_t i = 0; i < missing.size(); ++i) gallery_thumbnails[missing[i]] = images[i];
    // The path is a key by now, either as one of the saved pictures or as the entry added for it,
    // so this lookup inserts nothing.
    return gallery_thumbnails[path];
}

// Pictures are referenced both by the map and by the image views of the rows. Clearing one side
// alone would keep them in memory.
void Main::_release_gallery_thumbnails() {
    gallery_thumbnails.clear();
    if (content_menu_vbox) clear_images(*content_menu_vbox);
}

// Loads before touching the panel, so a file that cannot be read gives a notice and leaves
// whatever is on display as it was.
void Main::_show_image_preview(const std::string& path) {
    if (!image_preview_panel) return;
    engine::ImageRef image = _load_gallery_texture(path);
    if (!image) {
        _show_message("Could not load gallery image.", 1.6);
        return;
    }
    image_preview_texture->set_image(std::move(image));
    image_preview_label->set_text(file_name_of(path));
    image_preview_panel->set_visible(true);
    _place_message_line();
}

void Main::_close_image_preview() {
    if (image_preview_panel) {
        image_preview_panel->set_visible(false);
        // The one large picture is held only while it is shown.
        image_preview_texture->set_image(nullptr);
    }
    // Worked out after hiding: if the menu is still open below, the line stays at its higher place
    // over a screen.
    _place_message_line();
}

void Main::_on_packs_pressed() { _show_packs_menu(); }

void Main::_on_gallery_pressed() { _show_gallery_menu(); }

void Main::_show_packs_menu() {
    _open_content_menu("Image Packs");
    _add_menu_info(
        "Active packs decide which images appear behind levels. Bundled starter packs work offline. Log in to "
        "Quarrow to sync owned store packs across apps.");
    for (const ImagePack& pack : image_packs) _add_pack_row(pack);
}

void Main::_add_pack_row(const ImagePack& pack) {
    engine::HBox* row = _add_menu_row_card("PackRow");
    if (!row) return;

    // Locked wins over active: a pack that is not unlocked reads "Locked" whatever its active flag
    // says.
    const char* state = !pack.unlocked ? "Locked" : pack.active ? "Active" : "Inactive";
    auto* label = _add_menu_label(*row,
                                  format_text("%s\n%d images \u2022 %s \u2022 %s", pack.title.c_str(),
                                              static_cast<int>(pack.image_paths.size()),
                                              pack.price_label.c_str(), state),
                                  14.0f, true);
    label->set_h_expand(true);

    auto* button = row->emplace_child<engine::Button>();
    button->set_min_size({ROW_BUTTON_WIDTH, 44.0f});
    button->set_h_flags({false, false});
    button->set_v_flags({false, false});
    button->set_font_px(14.0f);
    button->set_filter(engine::PointerFilter::Stop);
    if (!pack.unlocked) {
        button->set_text("Unlock " + pack.price_label);
        _style_action_button(*button, GOLD_BG, GOLD_BORDER);
        // The closure keeps a copy of the id rather than the pack reference, so a press after
        // image_packs has changed cannot reach through a stale reference.
        button->set_on_pressed([this, id = pack.id] { _on_unlock_pack_pressed(id); });
    } else {
        button->set_text(pack.active ? "Deactivate" : "Activate");
        if (pack.active)
            _style_action_button(*button, PLAIN_BG, PLAIN_BORDER);
        else
            _style_action_button(*button, GREEN_BG, GREEN_BORDER);
        button->set_on_pressed([this, id = pack.id] { _on_toggle_pack_pressed(id); });
    }
}

void Main::_on_unlock_pack_pressed(const std::string& pack_id) {
    ImagePack* pack = _get_pack(pack_id);
    if (!pack) return;
    // False: a store purchase went out, and its answer redraws the screen.
    if (_purchase_pack(*pack)) _show_packs_menu();
}

void Main::_show_gallery_menu() {
    _open_content_menu("Gallery");
    _add_menu_info(
        "Unlocked images are discovered when you clear levels. Save your favorites into gallery slots. Free "
        "slots: 3.");
    // The slot count is printed as stored, so a count of 9999 reads "Saved 4 / 9999 slots".
    _add_menu_info(format_text("Saved %d / %d slots \u2022 Discovered %d images",
                               static_cast<int>(saved_gallery_paths.size()), gallery_slots,
                               static_cast<int>(discovered_image_paths.size())));
    // Tested here because _add_menu_button_row takes a reference, whereas the info and card
    // helpers test the pointer themselves.
    if (content_menu_vbox) {
        engine::HBox* offers = _add_menu_button_row(*content_menu_vbox, "SlotOffers");
        _add_small_menu_button(offers, "+1 $0.99", [this] { _on_buy_gallery_slots(1); });
        _add_small_menu_button(offers, "+10 $4.99", [this] { _on_buy_gallery_slots(10); });
        _add_small_menu_button(offers, "Unlimited $9.99", [this] { _on_buy_gallery_unlimited(); });
    }
    if (saved_gallery_paths.empty()) {
        _add_menu_info("No saved images yet. Clear a level, then tap Save Image on the completion screen.");
        return;
    }
    for (const std::string& path : saved_gallery_paths) _add_gallery_row(path);
}

void Main::_add_gallery_row(const std::string& path) {
    engine::HBox* row = _add_menu_row_card("GalleryRow");
    if (!row) return;

    auto* thumb = row->emplace_child<engine::Panel>("Thumbnail");
    thumb->set_min_size({THUMB_WIDTH, THUMB_HEIGHT});
    thumb->set_h_flags({false, false});
    thumb->set_v_flags({false, false});
    thumb->set_style(_make_style(THUMB_FILL, 8, ROW_BORDER, 1));
    thumb->set_filter(engine::PointerFilter::Stop);
    // Opens on the press itself, left button or touch; the release then lands on the preview.
    thumb->set_on_pointer([this, path](const engine::PointerEvent& e) {
        // Mouse and touch arrive as different kinds, so both are named; releases and the other
        // mouse buttons do nothing.
        const bool left_press =
            e.kind == engine::PointerKind::MouseButtonPress && e.button == engine::MouseButton::Left;
        if (left_press || e.kind == engine::PointerKind::TouchPress) _show_image_preview(path);
    });
    auto* image = thumb->emplace_child<engine::ImageView>();
    image->set_full_rect(4.0f);
    image->set_filter(engine::PointerFilter::Pass);
    image->set_image(_load_gallery_thumbnail(path));

    auto* label = _add_menu_label(
        *row, format_text("%s\nTap thumbnail or View to enlarge.", file_name_of(path).c_str()), 14.0f, true);
    label->set_h_expand(true);

    auto* buttons = row->emplace_child<engine::VBox>();
    buttons->set_spacing(8.0f);
    buttons->set_h_flags({false, false});
    buttons->set_v_flags({false, false});
    buttons->set_filter(engine::PointerFilter::Pass);
    auto add_button = [&](const char* text, const Color& bg, const Color& border, std::function<void()> action) {
        auto* b = buttons->emplace_child<engine::Button>(text);
        // 96 wide, three quarters of a pack button. Two buttons of 38 with the column's spacing of
        // 8 make 84, the thumbnail's height.
        b->set_min_size({ROW_BUTTON_WIDTH * 0.75f, 38.0f});
        b->set_font_px(14.0f);
        b->set_filter(engine::PointerFilter::Stop);
        _style_action_button(*b, bg, border);
        b->set_on_pressed(std::move(action));
    };
    add_button("View", BLUE_BG, BLUE_BORDER, [this, path] { _show_image_preview(path); });
    // The path is copied into the closure, because removing a picture changes the list that the
    // parameter may refer into.
    add_button("Remove", RED_BG, RED_BORDER, [this, path] { _on_remove_gallery_image(path); });
}

}  // namespace kelbix
