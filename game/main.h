#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/rng.h"
#include "engine/net/http_client.h"
#include "engine/render/frame.h"
#include "game/board_fit.h"
#include "game/colour_marks.h"
#include "game/core/money.h"
#include "game/platform.h"
#include "game/progress_file.h"
#include "game/records.h"
#include "game/settings.h"
#include "game/sound_board.h"

namespace engine {
class Button;
class Camera;
class HBox;
class ImageView;
class Label;
class MeshInstance;
class Panel;
class ScrollList;
class VBox;
struct StyleBox;
class TextInput;
}  // namespace engine

namespace kelbix {

// Colour name to count, in the order the names were first met.
using ColorCounts = std::vector<std::pair<std::string, int>>;

// The controller: all game state and behaviour. Its definition is spread over one source file per
// subsystem (puzzle_rules.cpp, board_scene.cpp, hud.cpp, ...).
class Main {
public:
    explicit Main(Platform& platform);
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    const Platform& platform() const { return platform_; }
    // The file access for the player's own files; null when the run has no player folder (tests
    // of the rules alone), so such a run reads and writes none.
    const engine::FileSystem* _player_files() const {
        return platform_.user_dir.empty() ? nullptr : platform_.files;
    }

    // Every event of play that has a sound names it here.
    SoundBoard sound_board;

    // --- Level model and generator ---
    engine::Rng rng;
    std::vector<ColorDef> palette;
    std::vector<PartData> parts;
    std::vector<ScrewData> screws;

    void _init_palette();
    void _clear_board();
    void _generate_level(int level_num);
    std::vector<Vector> _screw_offsets(const Vector& part_size, int screw_count) const;
    Vector _part_surface_position(const PartData& part, const Vector& local_offset) const;
    static Vector _rotate_xy(const Vector& v, double deg);
    double _part_angle_for_cell(int level);
    Vector _part_size_for_cell(int level, int layer, double angle_deg);
    Color _panel_color_for_layer(int layer, int row, int col) const;
    int _screw_count_for_part(int level);
    void _create_screws_for_part(PartData& part, int screw_count, int color_count);
    static std::string _grid_key(int layer, int row, int col);
    double _board_fit_scale(int level) const;

    // --- Boxes and moves ---
    static constexpr int WRONG_TAP_PENALTY = 10;
    static constexpr Color EMPTY_BOX_COLOR{0.12, 0.14, 0.18, 1.0};
    std::vector<BoxSlot> slots;
    bool busy = false;
    bool level_complete = false;
    int moves = 0;
    int wrong_tap_penalty_total = 0;

    void _create_slots();
    int _capacity_for_level() const;
    int _capacity_for_color(const std::string& color_name) const;
    void _assign_initial_boxes();
    void _assign_next_color_to_slot(BoxSlot& slot);
    std::string _pick_next_box_color();
    ColorCounts _remaining_visible_colors() const;
    ColorCounts _remaining_all_colors() const;
    const ColorDef& _color_def_by_name(const std::string& color_name) const;
    void _on_unlock_slot(int slot_index);
    void _attempt_remove_screw(int screw_id);
    int _find_matching_slot(const std::string& color_name) const;
    void _remove_screw_to_slot(ScrewData& screw, int slot_index);
    void _finish_screw_to_slot(int screw_id, int slot_index);
    void _update_part_after_screw_removed(int part_id);
    int _part_remaining_screws(const PartData& part) const;
    void _update_all_visibility(bool instant);
    bool _part_can_show(const PartData& part) const;
    void _show_part(PartData& part, bool instant);
    void _hide_part(PartData& part);
    void _check_level_complete();
    std::string _progress_text() const;
    bool _part_exposed(const PartData& part) const { return part.visible_now && !part.removed; }

    // --- Economy and level flow ---
    int current_level = 1;
    int max_level = 200;
    int money = 0;
    int base_reward = 100;
    int debt_balance = 0;
    std::vector<LevelEntry> completed_level_ids;

    void _on_startup();
    void _start_level(int level_num, bool force_restart = false);
    bool _is_level_completed(int level_num) const;
    void _mark_level_completed(int level_num);
    void _show_completed_level_state();
    void _complete_level();
    int _current_penalty() const;
    int _next_level_debt_preview() const;
    void _on_level_down();
    void _on_restart();
    void _on_level_up();
    void _on_next_level();

    // --- Board scene and animations ---
    static constexpr Color SKY_COLOR{0.52, 0.86, 1.0, 1.0};
    engine::Node* world_root = nullptr;
    engine::Camera* camera = nullptr;
    engine::Node* board_root = nullptr;

    void _build_world();
    engine::Node* _create_part_node(PartData& part);
    engine::Node* _create_screw_node(ScrewData& screw, PartData& part);
    std::unique_ptr<engine::MeshInstance> _make_box_mesh(const std::string& name, const Vector& size,
                                                         const Vector& position, const Color& color,
                                                         double metallic, double roughness) const;
    engine::MaterialDesc _make_material(const Color& color, double metallic, double roughness) const;
    static Color _text_color_for_background(const Color& color);
    // Where box `slot_index` shows on the screen, at the depth of the world point `from`.
    Vector _slot_world_target(int slot_index, const Vector& from) const;
    // The centre of a box panel on the screen, in pixels of the view.
    glm::dvec2 _slot_screen_center(int slot_index) const;
    // The part of the view the screws start in: below the box panels, above the bottom bar,
    // clear of the sides.
    ScreenArea _board_view_area() const;
    // Shrinks the board below the level's own scale only where the view would cut screws off;
    // after a level start and whenever the view changes size.
    void _fit_board_to_view();
    void _hide_node_after_tween(const std::weak_ptr<const void>& alive, engine::Node* node);
    void _reset_board_pose();
    void _set_board_scale(double scale);
    void _clear_board_nodes();
    void _set_node_visible(engine::Node* node, bool visible);
    void _start_screw_flight(ScrewData& screw, int slot_index);
    void _start_panel_fall(PartData& part);
    void _pop_in_part(PartData& part, bool instant);
    void _bump_screw(ScrewData& screw);

    // --- Pointer input and screw picking ---
    static constexpr double TAP_THRESHOLD_PX = 18.0;
    static constexpr double ROTATE_THRESHOLD_PX = 8.0;
    bool dragging_board = false;
    bool drag_started_on_screw = false;
    double drag_total = 0.0;
    double pick_radius_px = 62.0;
    // The pick radius on a view whose shorter side is 1080 pixels; it follows the view's size.
    static constexpr double PICK_RADIUS_AT_1080_PX = 62.0;

    void _update_pick_radius();
    void _on_pointer_event(const engine::PointerEvent& event);
    void _rotate_board_from_drag(glm::dvec2 relative);
    int _pick_screw_by_screen_point(glm::dvec2 screen_point) const;

    // --- HUD and completion panel ---
    // The interface's own units: a portrait layout this size, scaled to the view (_ui_scale) and
    // kept at this width, centred, on wider views; the box row at its top, the bottom bar at its
    // foot. The board's fit and the flights read the same numbers when there is no interface.
    static constexpr float UI_LAYOUT_WIDTH = 540.0f;
    static constexpr float UI_LAYOUT_HEIGHT = 960.0f;
    static constexpr float UI_BOX_ROW_TOP = 66.0f;
    static constexpr float UI_BOX_ROW_HEIGHT = 118.0f;
    static constexpr float UI_BOX_ROW_SIDE = 10.0f;
    static constexpr float UI_ROW_SPACING = 8.0f;
    static constexpr float UI_BOTTOM_BAR_HEIGHT = 62.0f;
    static constexpr float NORMAL_FONT_PX = 15.0f;
    static constexpr float LOCKED_FONT_PX = 34.0f;
    engine::Control* ui_layer = nullptr;
    engine::Control* root_control = nullptr;
    engine::Label* title_label = nullptr;
    engine::Label* money_label = nullptr;
    engine::HBox* box_row = nullptr;
    engine::Label* progress_label = nullptr;
    engine::Label* helper_label = nullptr;
    engine::Label* message_label = nullptr;
    engine::HBox* bottom_row = nullptr;
    engine::Panel* complete_panel = nullptr;
    engine::Label* complete_label = nullptr;
    engine::Button* view_image_button = nullptr;
    engine::Button* save_image_button = nullptr;
    // The latest notice and the completion panel's text and visibility, kept also while no
    // interface exists, so the rules can be inspected without a display.
    std::string last_message;
    double last_message_seconds = 0.0;
    std::string complete_text;
    bool complete_shown = false;

    void _build_ui();
    void _build_complete_panel();
    void _add_bottom_button(const std::string& text, void (Main::*handler)());
    void _style_action_button(engine::Button& button, const Color& background, const Color& border) const;
    static engine::StyleBox _make_style(const Color& background, double radius, const Color& border,
                                        double border_width);
    engine::Control* _create_slot_panel(BoxSlot& slot);
    void _clear_slot_panels();
    void _update_slot_ui(BoxSlot& slot);
    void _clear_holes(BoxSlot& slot);
    void _build_holes(BoxSlot& slot, int count, int filled, const Color& color, bool locked);
    static Color _darker_color(const Color& color, double factor);
    void _pulse_slot(BoxSlot& slot);
    void _update_ui();
    void _show_message(const std::string& text, double seconds);
    // Puts the message line where a notice is seen: over a shown screen, clear of its Close
    // button, or below the board. Called whenever a screen shows or hides.
    void _place_message_line();
    void _set_complete_panel_text(const std::string& text);
    void _set_complete_panel_visible(bool visible);
    // The interface is laid out at 540 x 960 and scaled to the view.
    float _ui_scale() const;
    void _layout_ui();

    // --- Content screens ---
    engine::Panel* content_menu_panel = nullptr;
    engine::Label* content_menu_title = nullptr;
    engine::ScrollList* content_menu_scroll = nullptr;
    engine::VBox* content_menu_vbox = nullptr;
    engine::Panel* image_preview_panel = nullptr;
    engine::Label* image_preview_label = nullptr;
    engine::ImageView* image_preview_texture = nullptr;
    // Thumbnails of the Gallery screen by image path (null: it did not decode), kept while the
    // screen is on display so a redraw decodes nothing again; emptied when the screen goes.
    std::map<std::string, engine::ImageRef> gallery_thumbnails;

    void _build_content_menu_panel();
    void _build_image_preview_panel();
    void _open_content_menu(const std::string& title);
    void _close_content_menu();
    engine::ImageRef _load_gallery_texture(const std::string& path) const;
    // A gallery row's picture at the size its thumbnail is drawn, from gallery_thumbnails.
    engine::ImageRef _load_gallery_thumbnail(const std::string& path);
    // Lets go of the Gallery screen's thumbnails, in its rows and in gallery_thumbnails.
    void _release_gallery_thumbnails();
    void _show_image_preview(const std::string& path);
    void _close_image_preview();
    void _on_packs_pressed();
    void _on_gallery_pressed();
    void _show_packs_menu();
    void _add_pack_row(const ImagePack& pack);
    void _on_unlock_pack_pressed(const std::string& pack_id);
    void _show_gallery_menu();
    void _add_gallery_row(const std::string& path);
    // The full-width "Close" at the foot of an overlay's column; a press runs `target`.
    void _add_menu_close_button(engine::VBox& column, std::function<void()> target);
    // Appends a bordered card holding one row, its items centred across; returns the row, null
    // while the menu is not built.
    engine::HBox* _add_menu_row_card(const std::string& name);
    void _add_menu_info(const std::string& text_value);
    // Light menu text that lets presses through to its row; wrapped at word boundaries or not.
    static engine::Label* _add_menu_label(engine::Control& parent, const std::string& text_value, float font_px,
                                          bool wrap);
    // A row for action buttons in a menu column.
    static engine::HBox* _add_menu_button_row(engine::VBox& column, const char* name);
    // Appends an action button sharing `parent`'s width equally; a press runs `target`.
    engine::Button* _add_small_menu_button(engine::HBox* parent, const std::string& text_value,
                                           std::function<void()> target);

    // --- Account screens ---
    // Accents of the status card's border: the state of the connection at a glance.
    static constexpr Color QW_ACCENT_SIGNED_IN{0.18, 0.75, 0.42, 0.95};
    static constexpr Color QW_ACCENT_CONNECTED{0.22, 0.55, 0.9, 0.95};
    static constexpr Color QW_ACCENT_FAILING{0.92, 0.28, 0.22, 0.95};
    static constexpr Color QW_ACCENT_NEUTRAL{0.55, 0.6, 0.68, 0.95};

    void _on_account_pressed();
    void _show_account_menu();
    void _show_register_menu(const std::string& prefill_email = "", const std::string& prefill_password = "");
    // The inputs are read at once, before the menu is rebuilt; a missing one counts as empty.
    void _qw_show_register_menu_prefill(const engine::TextInput* email_input,
                                        const engine::TextInput* password_input);
    Color _qw_account_status_color() const;
    void _add_qw_status_card(const std::string& title, const std::string& detail, const Color& accent);
    void _add_qw_server_card();
    void _add_qw_sign_in_form();
    void _add_qw_cloud_tools();
    void _add_qw_library_summary();
    void _add_qw_debug_summary();
    void _add_qw_section(const std::string& title, const std::string& body);
    // A new input, not yet in the tree: the caller appends it.
    std::unique_ptr<engine::TextInput> _qw_make_input(const std::string& placeholder, bool hidden) const;

    // --- Image pack registry ---
    std::vector<ImagePack> image_packs;
    std::vector<std::string> background_image_paths;
    std::vector<std::string> saved_unlocked_pack_ids;
    std::vector<std::string> saved_active_pack_ids;

    void _scan_background_images();
    std::vector<std::string> _collect_image_paths(const std::string& dir_path) const;
    void _add_image_pack(const std::string& pack_id, const std::string& title,
                         const std::string& price_label, const std::string& folder,
                         bool default_unlocked, const std::vector<std::string>& paths);
    void _refresh_active_background_image_paths();
    static std::string _clean_pack_id(const std::string& value);
    static bool _is_bundled_free_pack(const std::string& pack_id);
    static std::string _title_from_pack_id(const std::string& pack_id);
    static std::string _price_for_pack_id(const std::string& pack_id);
    static std::vector<std::string> _normalize_pack_id_list(const std::vector<std::string>& source);
    void _normalize_saved_pack_ids();
    // True when the pack was unlocked here; false when a store purchase was started instead.
    bool _purchase_pack(ImagePack& pack);
    void _apply_pack_active_state(ImagePack& pack, const std::string& pack_id, bool newly_unlocked);
    void _on_toggle_pack_pressed(const std::string& pack_id);
    int _active_unlocked_pack_count() const;
    // Exact match, no cleaning; null when absent. Valid until image_packs next changes size.
    ImagePack* _get_pack(const std::string& pack_id);
    const ImagePack* _get_pack(const std::string& pack_id) const;
    std::vector<std::string> _current_unlocked_pack_ids() const;
    std::vector<std::string> _current_active_pack_ids() const;

    // --- Gallery and discovered images ---
    std::vector<std::string> discovered_image_paths;
    std::vector<std::string> saved_gallery_paths;
    int gallery_slots = 3;

    void _mark_current_image_discovered();
    void _on_view_current_image_pressed();
    void _on_save_current_image_pressed();
    void _update_view_image_button();
    void _update_save_image_button();
    void _on_buy_gallery_slots(int amount);
    void _on_buy_gallery_unlimited();
    void _on_remove_gallery_image(const std::string& path);

    // --- Level background ---
    // The plane and its material; the material lives in the plane, so both are null until
    // _create_background_plane has run.
    engine::MeshInstance* background_mesh = nullptr;
    engine::MaterialDesc* background_material = nullptr;
    std::string current_level_image_path;
    // The view's longer side the current picture was decoded for; a view that outgrows it takes
    // the picture again.
    int background_decoded_side = 0;

    void _create_background_plane();
    void _apply_level_background(int level);
    void _fit_background_plane(const engine::ImageRef& texture);
    void _on_viewport_resized();
    engine::ImageRef _load_background_texture(const std::string& path) const;
    int _background_side() const;
    // The picture at `path`, decoded no larger than the box (its aspect kept); none when it
    // does not decode. A side of 0 leaves that side free.
    engine::ImageRef _load_image_fitting(const std::string& path, int max_width, int max_height) const;
    static Color _fallback_background_color(int level);

    // --- Progress file ---
    static constexpr const char* SAVE_FILE_NAME = "kelbix3d_v4_save.cfg";
    // Set from the user folder by the first load or write.
    std::string save_path;
    // Set by a load that found the file damaged and could keep no copy of it: no write of this
    // run replaces it.
    bool progress_writes_held = false;

    // Whether a write may send the cloud save. Only the player's own changes do (a cleared level,
    // a purchase, a gallery or pack change): writes that follow start-up, level starts or service
    // answers would put this device's older progress over a newer cloud copy from another device.
    enum class CloudUpload { AfterChange, Skip };

    void _load_progress();
    void _save_progress(CloudUpload upload = CloudUpload::AfterChange);
    void _save_progress_level(int level, CloudUpload upload = CloudUpload::AfterChange);
    // A list as it stands; anything else gives an empty list.
    static ProgressFile::List _variant_to_array(const ProgressFile::Value& value);
    // The same rule for service answers: an array as it stands, anything else an empty array.
    // A template, so that a number or a text still means a progress-file value.
    template <class Json>
        requires std::same_as<Json, nlohmann::ordered_json>
    static Json _variant_to_array(const Json& value) {
        return value.is_array() ? value : Json::array();
    }

    // --- Settings and colour marks ---
    // Read once at start-up, rewritten after every change; kept beside the progress file.
    Settings settings;
    ColourMarks colour_marks;

    void _load_settings();
    void _save_settings();
    // Pushes the settings to everything that shows them: the screws on the board and the boxes.
    void _apply_settings();
    void _on_settings_pressed();
    void _show_settings_menu();
    void _on_sound_toggled();
    void _on_volume_step(int steps);
    void _on_colour_marks_toggled();
    // The mark's name while marks are on; empty while they are off or for an empty box.
    std::string _screw_mark(const ScrewData& screw) const;
    std::string _slot_mark(const BoxSlot& slot) const;
    // The screw head's face: the cross groove, or the colour's mark while marks are on, kept
    // upright against the panel's angle.
    void _add_screw_face(engine::Node& node, const ScrewData& screw, double part_angle_deg);
    void _refresh_screw_faces();

private:
    // Follows every progress write, whether it succeeded or not.
    void _after_progress_write(CloudUpload upload);

public:

    // --- Service client ---
    static constexpr const char* QW_APP_SLUG = "kelbix";
    // In the user data folder.
    static constexpr const char* QW_ACCOUNT_PATH = "quarrow_account.json";
    static constexpr const char* QW_DEVICE_PATH = "quarrow_device_id.txt";
    // Downloaded packs, one subfolder per slug, in the user data folder.
    static constexpr const char* QW_DOWNLOADED_PACK_DIR = "server_packs";
    // The platform's service origin with the API's and the store's paths; set by _qw_setup.
    std::string QW_API_BASE;
    std::string QW_STORE_BASE;
    // The platform's client once _qw_setup accepted the origin; null means offline.
    engine::HttpClient* qw_http = nullptr;
    std::string qw_pending_request;
    std::string qw_pending_pack_slug;
    std::vector<std::string> qw_download_queue;
    // The downloaded archive being written and unpacked on a worker, and its slug; the outcome
    // is the player's notice when it failed, "" when the pack is in place. Polled each frame.
    std::future<std::string> qw_unpack_job;
    std::string qw_unpacking_slug;
    std::string qw_last_status = "Offline/local mode";
    int qw_last_http_code = 0;
    std::string qw_last_route;
    std::string qw_last_url;
    engine::HttpMethod qw_last_method = engine::HttpMethod::Get;
    nlohmann::ordered_json qw_last_payload = nlohmann::ordered_json::object();
    std::string qw_last_response_excerpt;
    bool qw_use_query_routes = false;
    // Tag and pack slug of the answer being handled, for the query-route retry.
    std::string qw_answered_request;
    std::string qw_answered_pack_slug;
    std::string qw_token;
    std::string qw_email;
    std::string qw_display_name;
    std::string qw_device_id;
    // Watched by completions and scheduled calls, so none reaches a controller that is gone.
    std::shared_ptr<const void> qw_alive = std::make_shared<int>(0);

    void _qw_setup();
    void _qw_request(const std::string& route, engine::HttpMethod method, const nlohmann::ordered_json& payload,
                     const std::string& tag, const std::string& pack_slug = "");
    void _on_qw_request_completed(engine::HttpResult result, int status_code, const std::vector<std::string>& headers,
                                  const std::vector<std::uint8_t>& body);
    // What an answer becomes, once the channel is idle again.
    void _qw_route_answer(engine::HttpResult result, int status_code, const std::vector<std::uint8_t>& body);
    void _qw_check_health();
    std::vector<std::string> _qw_headers(bool json_body) const;
    std::string _qw_route_mode_label() const;
    std::string _qw_build_url(const std::string& route) const;
    static std::string _qw_result_to_text(engine::HttpResult result);
    static std::string _qw_excerpt(const std::string& text, std::size_t max_chars = 220);
    bool _qw_should_retry_with_query_route(int status_code, const std::string& body_text) const;
    bool _qw_retry_last_request_with_query_route(const std::string& reason);

    std::string _qw_user_path(const char* name) const;
    std::string _qw_get_or_create_device_id();
    void _load_qw_account();
    void _save_qw_account();
    void _clear_qw_account();
    // The inputs are read when called; a missing one counts as empty.
    void _qw_login_from_fields(const engine::TextInput* email_input, const engine::TextInput* password_input);
    void _qw_register_from_register_fields(const engine::TextInput* display_name_input,
                                           const engine::TextInput* email_input,
                                           const engine::TextInput* password_input,
                                           const engine::TextInput* confirm_input,
                                           const engine::TextInput* birthday_input);
    void _qw_handle_login_response(const nlohmann::ordered_json& answer);
    void _qw_logout();
    void _qw_open_store();

    void _qw_sync_library();
    void _qw_apply_library(const nlohmann::ordered_json& answer);
    void _qw_fetch_packs_catalog();
    void _qw_apply_pack_catalog(const nlohmann::ordered_json& answer);
    void _qw_handle_purchase_response(const nlohmann::ordered_json& answer, const std::string& pack_slug);
    void _qw_install_pack_zip(const std::string& slug, const std::vector<std::uint8_t>& bytes);
    // True while work started by the game runs off the main thread (a pack being unpacked):
    // a frame loop that rests must keep waking until its outcome is applied.
    bool _has_background_work() const;
    void _qw_poll_pack_unpack();
    // The install's main-thread steps once the files are in place, or its failure notice.
    void _qw_finish_pack_install(const std::string& slug, const std::string& failure);
    // The slug's folder below QW_DOWNLOADED_PACK_DIR; empty without a player folder.
    std::string _qw_downloaded_pack_folder(const std::string& slug) const;
    void _qw_queue_pack_download(const std::string& slug);
    void _qw_start_next_pack_download();
    nlohmann::ordered_json _qw_build_save_payload() const;
    void _qw_download_cloud_save();
    void _qw_apply_cloud_save(const nlohmann::ordered_json& answer);
    void _qw_upload_cloud_save();
    void _qw_purchase_pack(const std::string& pack_id);

private:
    Platform& platform_;
    // Replaced at every level start; animations of an older board watch the old one, so their
    // end calls never reach the new level.
    std::shared_ptr<const void> level_token_;
};

// printf-style formatting of the game's own texts ("%d", "%s").
std::string format_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kelbix
