/*
 * Checks the marks that let screws be told apart without relying on colour, first as plain data
 * and then as built in a running level. The data tests walk the palette and the mark list, turn
 * each piece into corner points and test uniqueness, relief and mirror symmetry on those points.
 * The board tests share a fixture that has already started a level. They flip the setting and
 * compare scene nodes and the state JSON with what the lookup tables return. Marks begin switched
 * off, so a board test has to toggle them before it looks for one.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/scene/euler.h"
#include "game/state_json.h"
#include "tests/game/scene_fixture.h"

namespace kelbix::testing {
namespace {

// Typed in by hand, in the screw's own space, so a change to the head's size has to be repeated
// here and in the radius below.
constexpr float HEAD_TOP_Z = 0.031f;
constexpr float HEAD_TOP_RADIUS = 0.135f;

std::vector<std::string> child_names(const engine::Node& node) {
    std::vector<std::string> names;
    for (const auto& c : node.children()) names.push_back(c->name());
    return names;
}

// The corners of a piece in the screw's space, as the renderer builds the mesh: a cylinder's
// rim at each segment, top and bottom; a box's eight corners.
std::vector<glm::vec3> corners(const MarkPiece& piece) {
    std::vector<glm::vec3> local;
    const engine::MeshShape& s = piece.shape;
    if (s.kind == engine::MeshKind::Cylinder) {
        // Point 0 lies on +x and the cylinder's axis runs along y. With 4 segments the angles are
        // 0, 90, 180 and 270 degrees, giving 8 points.
        for (int i = 0; i < s.radial_segments; ++i) {
            const float a = 6.28318530718f * static_cast<float>(i) / static_cast<float>(s.radial_segments);
            local.push_back({s.top_radius * std::cos(a), 0.5f * s.height, s.top_radius * std::sin(a)});
            local.push_back({s.bottom_radius * std::cos(a), -0.5f * s.height, s.bottom_radius * std::sin(a)});
        }
    } else {
        for (float x : {-0.5f, 0.5f})
            for (float y : {-0.5f, 0.5f})
                for (float z : {-0.5f, 0.5f}) local.push_back(glm::vec3(x, y, z) * s.size);
    }
    const glm::mat3 r = engine::rotation_from_degrees(piece.rotation_degrees);
    std::vector<glm::vec3> out;
    // Scale comes first, along the piece's own axes, then the turn, then the offset. Scaling after
    // the turn would skew a rotated piece.
    for (const glm::vec3& p : local) out.push_back(r * (p * piece.scale) + piece.position);
    return out;
}

std::vector<std::string> screw_colours() {
    Platform platform;
    Main m(platform);
    m._init_palette();
    std::vector<std::string> names;
    // The first nine palette entries are the ones screws take.
    for (std::size_t i = 0; i < 9; ++i) names.push_back(m.palette[i].name);
    return names;
}

TEST(ColourMarks, EveryScrewColourHasAMarkAndGlyphOfItsOwn) {
    const ColourMarks marks;
    std::set<std::string> seen_marks;
    std::set<std::string> seen_glyphs;
    for (const std::string& colour : screw_colours()) {
        // The lookups chain from colour to mark to glyph and pieces, so an empty mark ends the
        // test here instead of failing each later step.
        const std::string mark = marks.mark_for_colour(colour);
        ASSERT_FALSE(mark.empty()) << colour;
        const std::string glyph = marks.glyph_for_mark(mark);
        EXPECT_FALSE(glyph.empty()) << mark;
        // insert reports false in second when the value is already in the set, which is how two
        // colours sharing a mark show up.
        EXPECT_TRUE(seen_marks.insert(mark).second) << mark;
        EXPECT_TRUE(seen_glyphs.insert(glyph).second) << glyph;
        EXPECT_FALSE(marks.pieces_for_mark(mark).empty()) << mark;
    }
    // Names that no screw carries give an empty mark, not a fallback one, and the lookups below
    // answer an empty or unknown mark with nothing.
    for (const char* other : {"", "EMPTY", "red", "Magenta"}) EXPECT_EQ(marks.mark_for_colour(other), "") << other;
    EXPECT_EQ(marks.glyph_for_mark(""), "");
    EXPECT_TRUE(marks.pieces_for_mark("").empty());
    EXPECT_TRUE(marks.pieces_for_mark("blob").empty());
}

// Each mark stands proud of the head's top face like the groove, stays on the head, reads the
// same mirrored left to right (so it looks upright, not turned), and is built unlike any other.
TEST(ColourMarks, MarksAreReliefsOnTheHeadAndNoTwoAlike) {
    const ColourMarks marks;
    using Signature = std::vector<std::tuple<int, int, float, float, float, float, float, float, bool>>;
    std::set<Signature> signatures;
    for (const std::string& mark : marks.marks()) {
        Signature signature;
        std::vector<glm::vec3> points;
        for (const MarkPiece& piece : marks.pieces_for_mark(mark)) {
            const std::vector<glm::vec3> c = corners(piece);
            points.insert(points.end(), c.begin(), c.end());
            float front = -1.0f;
            for (const glm::vec3& p : c) {
                EXPECT_LE(std::hypot(p.x, p.y), HEAD_TOP_RADIUS) << mark;
                EXPECT_GE(p.z, HEAD_TOP_Z - 0.001f) << mark;
                front = std::max(front, p.z);
            }
            // Each piece needs a corner above 0.041, which is 0.01 over the face. The check before
            // it lets a piece sink no lower than 0.030.
            EXPECT_GT(front, HEAD_TOP_Z + 0.01f) << mark;
            // The height of the leftmost corner stands in for the turn, which the signature
            // otherwise lacks. A centred bar 0.2 by 0.02 turned 45 degrees about z has that corner
            // at y = -0.064, and turned -45 degrees at +0.064.
            const glm::vec3 lo = *std::min_element(c.begin(), c.end(), [](auto a, auto b) { return a.x < b.x; });
            signature.emplace_back(static_cast<int>(piece.shape.kind), piece.shape.radial_segments,
                                   piece.shape.top_radius, piece.shape.size.x, piece.shape.size.y, piece.position.x,
                                   piece.position.y, lo.y, piece.head_colour);
        }
        // Sorted so that two marks made of the same pieces listed in a different order still count
        // as alike.
        std::sort(signature.begin(), signature.end());
        EXPECT_TRUE(signatures.insert(signature).second) << mark;

        // Mirror symmetry of the front outline about the vertical axis.
        float front_z = -1.0f;
        for (const glm::vec3& p : points) front_z = std::max(front_z, p.z);
        for (const glm::vec3& p : points) {
            // Keeps corners within 0.0015 of the mark's highest one. With a front at 0.050, those
            // below 0.0485 are skipped.
            if (p.z < front_z - 0.0015f) continue;
            const bool mirrored = std::any_of(points.begin(), points.end(), [&](const glm::vec3& q) {
                // A corner at (0.05, 0.02) needs a partner at (-0.05, 0.02). One on the axis is
                // its own partner.
                return std::abs(q.x + p.x) < 1e-4f && std::abs(q.y - p.y) < 1e-4f;
            });
            EXPECT_TRUE(mirrored) << mark << " at " << p.x << "," << p.y;
        }
    }
}

class ColourMarksOnBoard : public SceneTest {
protected:
    ColourMarksOnBoard() {
        // Level 25 turns panels by 90, 18 and 8 degrees either way.
        game._start_level(25, true);
    }

    // Valid only while marks are on: with them off, the same index holds GrooveH.
    const engine::Node& mark_node(const ScrewData& screw) const { return *screw.node->child(1); }
};

TEST_F(ColourMarksOnBoard, SwitchingMarksRebuildsEveryScrewOnTheBoardAtOnce) {
    ASSERT_FALSE(game.settings.colour_marks());
    game._on_colour_marks_toggled();
    ASSERT_TRUE(game.settings.colour_marks());
    for (const ScrewData& screw : game.screws) {
        // No frame has run since the toggle, so this exact list shows that the new face is in
        // place and the grooves are off the screw when the call returns.
        ASSERT_EQ(child_names(*screw.node), (std::vector<std::string>{"Head", "Mark"})) << screw.id;
        const std::vector<MarkPiece> pieces =
            game.colour_marks.pieces_for_mark(game.colour_marks.mark_for_colour(screw.color_name));
        const engine::Node& mark = mark_node(screw);
        // Stops on a mismatch because the loop below uses one index for both lists.
        ASSERT_EQ(mark.child_count(), pieces.size()) << screw.color_name;
        const glm::vec4 ink(Main::_text_color_for_background(screw.color_value));
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // The cast is unchecked and relies on each child of the mark being a MeshInstance.
            const auto& mesh = static_cast<const engine::MeshInstance&>(*mark.child(i));
            EXPECT_EQ(mesh.mesh().kind, pieces[i].shape.kind);
            EXPECT_EQ(mesh.mesh().radial_segments, pieces[i].shape.radial_segments);
            expect_vec_near(mesh.position(), pieces[i].position);
            // Pieces flagged head_colour take the screw's own colour, and the rest take the text
            // colour chosen for that background.
            EXPECT_EQ(mesh.material().albedo, pieces[i].head_colour ? glm::vec4(screw.color_value) : ink);
            EXPECT_FALSE(mesh.material().blend);
        }
    }
    const nlohmann::ordered_json on = state_json(game);
    for (const auto& s : on["screws"])
        EXPECT_EQ(s["mark"], game.colour_marks.mark_for_colour(s["color_name"].get<std::string>()));

    game._on_colour_marks_toggled();
    for (const ScrewData& screw : game.screws) {
        ASSERT_EQ(child_names(*screw.node), (std::vector<std::string>{"Head", "GrooveH", "GrooveV"}));
        const auto& groove = static_cast<const engine::MeshInstance&>(*screw.node->child(2));
        EXPECT_EQ(groove.mesh().size, glm::vec3(0.026f, 0.19f, 0.018f));
        // With a depth of 0.018 centred here, the groove spans z 0.032 to 0.050, starting just
        // above the head's face.
        EXPECT_FLOAT_EQ(groove.position().z, 0.041f);
    }
    const nlohmann::ordered_json off = state_json(game);
    for (const auto& s : off["screws"]) EXPECT_EQ(s["mark"], "");
    // The faces taken off leave with the frame.
    advance(1.0 / 60.0);
    for (const ScrewData& screw : game.screws) EXPECT_EQ(screw.node->child_count(), 3u);
}

TEST_F(ColourMarksOnBoard, MarksStandUprightOnTurnedPanels) {
    game._on_colour_marks_toggled();
    std::set<double> angles;
    // Narrowing to mat3 drops the translation, so the comparison covers orientation and scale but
    // not where the screw sits.
    const glm::mat3 board(game.board_root->world_transform());
    for (const ScrewData& screw : game.screws) {
        angles.insert(game.parts[static_cast<std::size_t>(screw.part_id)].angle_deg);
        const glm::mat3 mark(mark_node(screw).world_transform());
        // The columns are the mark's axes. On a panel turned 18 degrees they match the board's
        // only if the mark is turned back by 18.
        for (int c = 0; c < 3; ++c) expect_vec_near(mark[c], board[c], 1e-4f);
    }
    EXPECT_GE(angles.size(), 3u);  // the level really turns its panels
}

TEST_F(ColourMarksOnBoard, ALevelStartedWithMarksOnBuildsThemAndTheBoxesNameThem) {
    game._on_colour_marks_toggled();
    game._start_level(60, true);
    for (const ScrewData& screw : game.screws) EXPECT_EQ(child_names(*screw.node)[1], "Mark");

    nlohmann::ordered_json s = state_json(game);
    for (const auto& slot : s["slots"]) {
        const std::string colour = slot["color_name"];
        // A locked box reports no mark even if it holds a colour.
        const bool shows = slot["unlocked"].get<bool>() && !colour.empty();
        EXPECT_EQ(slot["mark"], shows ? game.colour_marks.mark_for_colour(colour) : "") << slot.dump();
    }
    // An open box that found no colour has no mark.
    game.slots[1].color_name.clear();
    EXPECT_EQ(state_json(game)["slots"][1]["mark"], "");
    // Compares the whole object, key order included, so adding a setting means updating this line.
    EXPECT_EQ(state_json(game)["settings"],
              (nlohmann::ordered_json{{"sound", true}, {"volume", 80}, {"colour_marks", true}}));
}

}  // namespace
}  // namespace kelbix::testing
