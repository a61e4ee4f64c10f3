/*
 * Checks when a DrawnFrame takes a frame for the one already on screen. A sample frame is
 * remembered, one value is changed, and same() must answer false until the changed frame is
 * remembered in turn. Each case starts from a new DrawnFrame and a newly built sample, so no
 * change carries over into the next one. The last test covers the opposite side: a difference that
 * cannot be seen must not count as new.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/app/drawn_frame.h"

namespace engine {
namespace {

struct Frames {
    Frame3D scene;
    DrawList ui;
    glm::ivec2 size{540, 960};
};

// Builds the same frame on every call with the same picture, so two results compare as equal until
// a case changes one. The cases below depend on the positions: item 1 has the texture, item 2 is
// the cylinder, and only command 1 is clipped.
Frames sample(const ImageRef& picture) {
    Frames f;
    f.scene.has_camera = true;
    f.scene.items.resize(3);
    f.scene.items[1].material.texture = picture;
    f.scene.items[2].shape.kind = MeshKind::Cylinder;
    f.ui.commands.push_back({UiRectCmd{{10, 10, 100, 40}, {1, 1, 1, 1}, 8, {0, 0, 0, 1}, 1}, false, {}});
    f.ui.commands.push_back({UiTextCmd{{12, 12}, "LEVEL 1", 15, {0, 0, 0, 1}}, true, {0, 0, 200, 200}});
    f.ui.commands.push_back({UiImageCmd{{0, 100, 64, 64}, picture, {1, 1, 1, 1}}, false, {}});
    return f;
}

// Any one value that reaches the screen must make the frame count as new, or the window would
// keep showing a stale picture.
TEST(DrawnFrame, AnyChangeThatReachesTheScreenIsNew) {
    // Both images hold the same 16 bytes but are separate objects. Swapping one for the other must
    // count as a change, so textures are compared by identity and not by their pixels.
    const ImageRef picture = Image::make(2, 2, std::vector<std::uint8_t>(16, 200));
    const ImageRef same_pixels = Image::make(2, 2, std::vector<std::uint8_t>(16, 200));
    struct Case {
        const char* what;
        std::function<void(Frames&)> change;
    };
    // The std::get calls rely on the command order in sample(): rectangle at 0, text at 1, image
    // at 2. With another order they would throw std::bad_variant_access.
    const Case cases[] = {
        {"view size", [](Frames& f) { f.size.y = 961; }},
        {"clear colour", [](Frames& f) { f.scene.clear_color.g = 0.01f; }},
        {"camera", [](Frames& f) { f.scene.view[3][0] = 0.5f; }},
        {"sun", [](Frames& f) { f.scene.sun.energy = 2.0f; }},
        {"point light", [](Frames& f) { f.scene.fill.position.z = 1.0f; }},
        {"item moved", [](Frames& f) { f.scene.items[0].world[3][1] = 0.001f; }},
        {"item colour", [](Frames& f) { f.scene.items[2].material.albedo.a = 0.5f; }},
        {"item blend", [](Frames& f) { f.scene.items[0].material.blend = true; }},
        {"cylinder segments", [](Frames& f) { f.scene.items[2].shape.radial_segments = 12; }},
        {"item removed", [](Frames& f) { f.scene.items.pop_back(); }},
        {"texture with equal pixels", [&](Frames& f) { f.scene.items[1].material.texture = same_pixels; }},
        {"panel fill", [](Frames& f) { std::get<UiRectCmd>(f.ui.commands[0].item).fill.r = 0.9f; }},
        {"text", [](Frames& f) { std::get<UiTextCmd>(f.ui.commands[1].item).text = "LEVEL 2"; }},
        {"text faded", [](Frames& f) { std::get<UiTextCmd>(f.ui.commands[1].item).color.a = 0.9f; }},
        {"clip", [](Frames& f) { f.ui.commands[1].clip.h = 150; }},
        {"clip off", [](Frames& f) { f.ui.commands[1].clipped = false; }},
        {"picture", [](Frames& f) { std::get<UiImageCmd>(f.ui.commands[2].item).image = nullptr; }},
        {"command kind", [](Frames& f) { f.ui.commands[0].item = UiTextCmd{}; }},
        {"command added", [](Frames& f) { f.ui.commands.push_back(f.ui.commands[0]); }},
    };
    for (const Case& c : cases) {
        DrawnFrame drawn;
        const Frames shown = sample(picture);
        EXPECT_FALSE(drawn.same(shown.scene, shown.ui, shown.size)) << "nothing drawn yet";
        drawn.remember(shown.scene, shown.ui, shown.size);
        // Built separately from the remembered frame, so a match has to come from equal values and
        // not from equal addresses.
        Frames next = sample(picture);
        EXPECT_TRUE(drawn.same(next.scene, next.ui, next.size)) << c.what;
        c.change(next);
        EXPECT_FALSE(drawn.same(next.scene, next.ui, next.size)) << c.what;
        drawn.remember(next.scene, next.ui, next.size);
        EXPECT_TRUE(drawn.same(next.scene, next.ui, next.size)) << c.what;
        // After forget() even the frame remembered a moment ago has to count as new.
        drawn.forget();
        EXPECT_FALSE(drawn.same(next.scene, next.ui, next.size)) << c.what;
    }
}

// Clip rectangles of unclipped commands are not used when drawing.
TEST(DrawnFrame, UnusedClipRectangleIsNoChange) {
    const Frames shown = sample(nullptr);
    DrawnFrame drawn;
    drawn.remember(shown.scene, shown.ui, shown.size);
    Frames next = sample(nullptr);
    // Command 0 has clipped set to false. The "clip" case above edits the rectangle of command 1,
    // which is clipped, and expects the opposite answer.
    next.ui.commands[0].clip = {1, 2, 3, 4};
    EXPECT_TRUE(drawn.same(next.scene, next.ui, next.size));
}

}  // namespace
}  // namespace engine
