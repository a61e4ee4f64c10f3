// The level model and the seeded generator: a level number gives the same panels and screws
// on every build, because every draw below happens in a fixed order.
#include <algorithm>
#include <cmath>

#include "game/main.h"

namespace kelbix {

namespace {

// Builds the board as a grid of cells in layers, each deeper layer lying 0.18 lower in z.
// _generate_level seeds rng from the level number, then walks layers, rows and columns, drawing
// angle, size, screw count and screw colours for each panel it keeps. The helpers share that one
// rng, so adding, dropping or reordering a draw changes the panels that follow. Panel and screw
// ids equal their index in parts and screws, and parent_id names the panel in the same cell one
// layer up.
constexpr double COL_SPACING = 0.82;
constexpr double ROW_SPACING = 0.68;
constexpr double PANEL_THICKNESS = 0.155;

// When lo exceeds hi the result is lo, a case std::clamp leaves undefined.
int clamp_int(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

// The order matters: a level draws from the first color_count entries, so early colours appear
// from level 1, and the cap of nine keeps the generator from reaching the tenth.
void Main::_init_palette() {
    palette = {
        {"Red", {0.96, 0.15, 0.1, 1.0}},    {"Pink", {1.0, 0.38, 0.82, 1.0}},
        {"Blue", {0.12, 0.43, 1.0, 1.0}},   {"Green", {0.16, 0.82, 0.27, 1.0}},
        {"Yellow", {1.0, 0.82, 0.06, 1.0}}, {"Orange", {1.0, 0.47, 0.1, 1.0}},
        {"Purple", {0.62, 0.32, 0.94, 1.0}}, {"Teal", {0.0, 0.78, 0.86, 1.0}},
        {"White", {0.96, 0.95, 0.88, 1.0}}, {"Brown", {0.52, 0.32, 0.16, 1.0}},
    };
}

// Has to run before _generate_level, which appends to parts and numbers panels from 0 again;
// leftovers would break the match between id and index.
void Main::_clear_board() {
    parts.clear();
    screws.clear();
    slots.clear();
    _clear_board_nodes();
    _clear_slot_panels();
}

std::string Main::_grid_key(int layer, int row, int col) {
    return format_text("%d_%d_%d", layer, row, col);
}

// Turns counter-clockwise about z and leaves z alone: (1, 0) at 90 degrees becomes (0, 1).
Vector Main::_rotate_xy(const Vector& v, double deg) {
    const double a = deg * M_PI / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Offsets are in the panel's own frame, before its angle is applied. A 0.52 by 0.72 panel puts
// them at 0.156 and 0.2016 from the centre. Any count outside 1 to 3 gives four places, so callers
// must not ask for more than four screws.
std::vector<Vector> Main::_screw_offsets(const Vector& part_size, int screw_count) const {
    const double x = 0.3 * part_size.x;
    const double y = 0.28 * part_size.y;
    switch (screw_count) {
        case 1: return {{0.0, 0.0, 0.0}};
        case 2: return {{-x, y, 0.0}, {x, -y, 0.0}};
        case 3: return {{-x, y, 0.0}, {x, y, 0.0}, {0.0, -y, 0.0}};
        default: return {{-x, y, 0.0}, {x, y, 0.0}, {-x, -y, 0.0}, {x, -y, 0.0}};
    }
}

// Turning the offset with the panel keeps a screw at the same spot on a tilted one. At a thickness
// of 0.155 the screw sits 0.1081 above pos.z.
Vector Main::_part_surface_position(const PartData& part, const Vector& local_offset) const {
    const Vector turned = _rotate_xy(local_offset, part.angle_deg);
    return {part.pos.x + turned.x, part.pos.y + turned.y,
            part.pos.z + 0.62 * part.size.z + 0.012};
}

double Main::_part_angle_for_cell(int level) {
    // Early levels return without a draw, so their random sequence has no angle step.
    if (level < 6) return 0.0;
    static constexpr double OPTIONS[] = {0.0, 0.0, 0.0, -8.0, 8.0, 90.0, -18.0, 18.0};
    // Higher levels open more of the table: the first five entries up to level 14, the 90 degree
    // one from 15 and the 18 degree tilts from 25. The repeated zeros keep straight panels common.
    const std::int64_t count = level >= 25 ? 8 : (level >= 15 ? 6 : 5);
    return OPTIONS[rng.randi_range(0, count - 1)];
}

Vector Main::_part_size_for_cell(int level, int layer, double angle_deg) {
    const bool wide = std::fabs(angle_deg) < 25.0;
    double w = 0.72 + rng.randf_range(-0.05, 0.07);
    double h = 0.5 + rng.randf_range(-0.04, 0.06);
    // Below level 18 the short circuit skips this draw altogether, so moving the threshold changes
    // the whole layout of the levels it passes.
    if (level >= 18 && rng.randf() < 0.22) w += 0.22;
    if (!wide) {
        // Upright panels have a fixed size; their draws above are made all the same.
        w = 0.52;
        h = 0.72;
    }
    // Each layer down is 4.5 percent smaller, so layer 5, the deepest, has 0.775 of the full size.
    const double shrink = 1.0 - 0.045 * layer;
    return {w * shrink, h * shrink, PANEL_THICKNESS};
}

Color Main::_panel_color_for_layer(int layer, int row, int col) const {
    static constexpr double BASE[5][3] = {
        {0.91, 0.6, 0.25}, {0.84, 0.52, 0.2}, {0.76, 0.46, 0.18}, {0.68, 0.39, 0.16}, {0.58, 0.33, 0.14},
    };
    // The sixth layer shares the fifth one's colour. The jitter darkens by 0, 0.025 or 0.05, so
    // neighbours in a row or column differ in shade.
    const auto& b = BASE[clamp_int(layer, 0, 4)];
    const double jitter = 0.025 * ((row + col) % 3);
    return {b[0] - jitter, b[1] - jitter, b[2] - jitter, 1.0};
}

// Gives 1 to 2 screws up to level 7, 1 to 3 up to 11, 2 to 3 up to 59 and 2 to 4 from 60.
int Main::_screw_count_for_part(int level) {
    int max_count = 2;
    if (level >= 8) max_count = 3;
    if (level >= 60) max_count = 4;
    const int min_count = level >= 12 ? 2 : 1;
    return static_cast<int>(rng.randi_range(min_count, max_count));
}

void Main::_create_screws_for_part(PartData& part, int screw_count, int color_count) {
    const std::vector<Vector> offsets = _screw_offsets(part.size, screw_count);
    for (int i = 0; i < screw_count; ++i) {
        const auto c = static_cast<std::size_t>(rng.randi_range(0, color_count - 1));
        ScrewData screw;
        // Read before the push, so the id is the index the screw is about to get.
        screw.id = static_cast<int>(screws.size());
        screw.part_id = part.id;
        screw.color_name = palette[c].name;
        screw.color_value = palette[c].color;
        screw.local_offset = offsets[static_cast<std::size_t>(i)];
        screw.node = _create_screw_node(screw, part);
        screws.push_back(std::move(screw));
        part.screw_ids.push_back(screws.back().id);
    }
}

double Main::_board_fit_scale(int level) const {
    // Columns and rows repeat the formulas in _generate_level and must change together with them.
    // At level 37 five columns are 4.46 wide, which gives 0.886, and the cap for level 35 and up
    // lowers that to 0.88.
    const int columns = clamp_int(3 + (level - 1) / 18, 3, 5);
    const int rows = clamp_int(2 + (level - 1) / 24, 2, 4);
    const double layout_w = (columns - 1) * COL_SPACING + 1.18;
    const double layout_h = (rows - 1) * ROW_SPACING + 1.0;
    double fit = std::min({1.0, 3.95 / std::max(layout_w, 0.01), 3.25 / std::max(layout_h, 0.01)});
    if (level >= 35) fit = std::min(fit, 0.88);
    if (level >= 70) fit = std::min(fit, 0.82);
    return fit;
}

void Main::_generate_level(int level_num) {
    const int L = level_num;
    rng.set_seed(static_cast<std::uint64_t>(L) * 9187 + 78931);
    base_reward = 110 + 5 * L;
    _reset_board_pose();

    // Integer division makes the steps: a fourth column comes at level 19, a third row at 25 and a
    // second layer at 10.
    const int columns = clamp_int(3 + (L - 1) / 18, 3, 5);
    const int rows = clamp_int(2 + (L - 1) / 24, 2, 4);
    const int layers = clamp_int(1 + (L - 1) / 9, 1, 6);
    const int color_count =
        clamp_int(3 + (L - 1) / 8, 3, std::min(9, static_cast<int>(palette.size())));

    _set_board_scale(_board_fit_scale(L));

    // Centres the columns on x = 0: three of them stand at -0.82, 0 and 0.82.
    const double start_x = -(columns - 1) * COL_SPACING * 0.5;
    const double start_y = (rows - 1) * ROW_SPACING * 0.5 + 0.05;

    // The cell map, keyed by (layer, row, column) as _grid_key names them; a flat table is enough.
    std::vector<int> cell_map(static_cast<std::size_t>(layers * rows * columns), -1);
    auto cell = [&](int layer, int row, int col) -> int& {
        return cell_map[static_cast<std::size_t>((layer * rows + row) * columns + col)];
    };
    // One panel per cell and at most four screws per panel fit in these reserves, so neither
    // vector moves its elements while the level is built and references into them stay valid.
    parts.reserve(cell_map.size());
    screws.reserve(cell_map.size() * 4);
    int next_id = 0;
    for (int layer = 0; layer < layers; ++layer) {
        const double z = 0.46 - 0.18 * layer;
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < columns; ++col) {
                int parent_id = -1;
                if (layer > 0) {
                    // The skip draw is made for every inner cell, also one without a parent.
                    if (rng.randf() < 0.08 + 0.025 * layer) continue;
                    parent_id = cell(layer - 1, row, col);
                    // A gap therefore runs on through all deeper layers of its cell. Layer 0 has
                    // no gaps; the skip chance is 10.5 percent in layer 1 and 20.5 in layer 5.
                    if (parent_id < 0) continue;
                }
                PartData part;
                part.id = next_id;
                part.parent_id = parent_id;
                part.layer = layer;
                part.grid_row = row;
                part.grid_col = col;
                part.pos = {start_x + col * COL_SPACING, start_y - row * ROW_SPACING, z};
                // The angle is drawn before the size, which depends on it.
                part.angle_deg = _part_angle_for_cell(L);
                part.size = _part_size_for_cell(L, layer, part.angle_deg);
                part.mat_color = _panel_color_for_layer(layer, row, col);
                part.node = _create_part_node(part);
                parts.push_back(std::move(part));
                // Screws are added to the stored panel, since the local one has been moved from.
                PartData& made = parts.back();
                cell(layer, row, col) = made.id;
                const int count = _screw_count_for_part(L);
                _create_screws_for_part(made, count, color_count);
                ++next_id;
            }
        }
    }
}

}  // namespace kelbix
