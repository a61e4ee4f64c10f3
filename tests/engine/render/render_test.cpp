// Pixels of real frames drawn offscreen. These fail, rather than skip, when no GL context can be
// made: the game cannot run without one either.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "engine/app/sdl_offscreen_view.h"
#include "engine/render/font_library.h"
#include "engine/render/font_text_measurer.h"
#include "engine/render/png_file.h"
#include "offscreen_support.h"

namespace engine {
namespace {

// Draws small scenes and interface lists into an offscreen view and checks the pixels read back,
// within a tolerance where shading or rounding may differ and byte for byte where two pictures
// must be the same. The fixture makes a font library, then a view that uses it, and runs the tests
// once for each GL flavor. Its draw helper renders a frame and returns the image. Free helpers
// build a camera frame and box items, fetch a pixel and compare it with a colour. Tests of caching
// and batching read the renderer's counters after the draw, so the order of draw and check matters
// there.
constexpr glm::ivec2 VIEW{240, 320};
const glm::vec4 SKY{0.52f, 0.86f, 1.0f, 1.0f};

// Channels are ints, not bytes, so that differences can go negative and sums can pass 255.
struct Rgba {
    int r, g, b, a;
};

Rgba pixel(const Image& img, int x, int y) {
    // Rows are packed with no padding, four bytes a pixel, top row first. In a 240 wide image,
    // pixel (2, 1) starts at byte (240 + 2) * 4 = 968. The index is not checked, so x and y must
    // lie inside the image.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

// Rounds to the nearest step instead of cutting off: 0.86 gives 219.3 and so 219, and 0.25 gives
// 63.75 and so 64.
int to_byte(float c) { return static_cast<int>(std::lround(c * 255.0f)); }

::testing::AssertionResult near(Rgba got, glm::vec4 want, int tolerance) {
    const int w[4] = {to_byte(want.r), to_byte(want.g), to_byte(want.b), to_byte(want.a)};
    const int g[4] = {got.r, got.g, got.b, got.a};
    // Each channel, alpha included, is judged on its own, and a difference equal to the tolerance
    // still passes. The message carries all four channels, since one alone seldom tells what went
    // wrong.
    for (int i = 0; i < 4; ++i) {
        if (std::abs(w[i] - g[i]) > tolerance) {
            return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << "," << got.a
                                                 << ") want (" << w[0] << "," << w[1] << "," << w[2] << "," << w[3]
                                                 << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A camera on +z looking at the origin.
Frame3D camera_frame(glm::ivec2 size, glm::vec3 eye = {0, 0, 5}) {
    // Sun and fill light keep their defaults here; a test that needs light sets them itself.
    Frame3D f;
    f.clear_color = SKY;
    f.has_camera = true;
    f.camera_position = eye;
    // Up is +y, so the eye must not sit straight above or below the origin, where the view
    // direction would be parallel to it.
    f.view = glm::lookAt(eye, glm::vec3(0), glm::vec3(0, 1, 0));
    // The sides are cast before dividing, because 240 / 320 in integers would be 0. The 34 degrees
    // are the vertical angle, so the width seen follows from the aspect.
    f.projection = glm::perspective(glm::radians(34.0f), static_cast<float>(size.x) / static_cast<float>(size.y),
                                    0.05f, 100.0f);
    return f;
}

// Sets a full box size, not a half size, centred on the origin of `world`. Blending and face
// culling stay at the item's defaults, and tests of translucent boxes change them afterwards.
DrawItem box(glm::vec3 size, glm::vec4 albedo, glm::mat4 world = glm::mat4(1.0f)) {
    DrawItem item;
    item.shape.kind = MeshKind::Box;
    item.shape.size = size;
    item.material.albedo = albedo;
    item.material.roughness = 0.58f;
    item.world = world;
    return item;
}

// Ranges from 0 to 765 and leaves alpha out, so opaque black counts as 0.
int brightness(Rgba p) { return p.r + p.g + p.b; }

class RenderTest : public ::testing::TestWithParam<GlFlavor> {
protected:
    void SetUp() override {
        keep_gl_driver_loaded();
        std::string error;
        fonts_ = FontLibrary::create("DejaVu Sans", &error);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use fonts_ and view_ without checking them.
        ASSERT_TRUE(fonts_) << error;
        view_ = SdlOffscreenView::create(VIEW, *fonts_, &error, GetParam());
        ASSERT_TRUE(view_) << "no offscreen GL context: " << error;
    }

    std::shared_ptr<Image> draw(const Frame3D& scene, const DrawList& ui = {}) {
        // These are EXPECT and not ASSERT because the ASSERT macros return void and cannot be used
        // in a function that returns an image.
        EXPECT_TRUE(view_->render(scene, ui));
        auto img = view_->read_pixels();
        EXPECT_TRUE(img);
        return img;
    }

    // Declared before view_ so that it is destroyed after it: the view was given a reference to
    // this library.
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<SdlOffscreenView> view_;
};

TEST_P(RenderTest, ClearColourFillsAnEmptyFrameAndSizeFollowsResize) {
    for (glm::ivec2 size : {VIEW, glm::ivec2(320, 180)}) {
        view_->resize(size);
        // Read after resize() but before the draw, so the check below asks that drawing at the new
        // size, and not resize() itself, moves the generation on.
        const int generation = view_->renderer().target_generation();
        Frame3D frame;
        frame.clear_color = SKY;
        auto img = draw(frame);
        ASSERT_EQ(img->width, size.x);
        ASSERT_EQ(img->height, size.y);
        // The four outermost pixels would show a viewport that is too small, shifted or left at
        // the earlier size.
        for (auto [x, y] : {std::pair{0, 0}, {size.x - 1, 0}, {0, size.y - 1}, {size.x - 1, size.y - 1}}) {
            EXPECT_TRUE(near(pixel(*img, x, y), SKY, 1)) << x << "," << y;
        }
        if (size != VIEW) {
            EXPECT_GT(view_->renderer().target_generation(), generation);
        }
    }
}

TEST_P(RenderTest, LitBoxShowsItsAlbedoAndIsBrighterTowardTheLight) {
    // The game's lights and wood colour: a panel facing the camera reads as light wood, not white.
    Frame3D frame = camera_frame(VIEW, {0.0f, 0.38f, 8.45f});
    // The vector points the way the light travels: down and toward -z, so it strikes the panel
    // face that looks at the camera.
    frame.sun = {true, glm::normalize(glm::vec3(0.293f, -0.743f, -0.601f)), 2.75f};
    frame.fill = {true, {2.2f, 2.4f, 4.4f}, 1.08f, 12.0f};
    frame.items.push_back(box({1.2f, 1.2f, 0.2f}, {0.9f, 0.6f, 0.25f, 1.0f}));
    auto img = draw(frame);
    // Projects the middle of the front face, at z = 0.1 because the box is 0.2 deep, to find its
    // pixel. y is flipped since image rows run downward. With this camera the result is (120,
    // 160), practically the middle of the view.
    const glm::vec4 clip = frame.projection * frame.view * glm::vec4(0, 0, 0.1f, 1);
    const int cx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * VIEW.x);
    const int cy = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * VIEW.y);
    const Rgba wood = pixel(*img, cx, cy);
    EXPECT_GT(wood.r, wood.g);
    EXPECT_GT(wood.g, wood.b);
    EXPECT_GT(wood.r, 170);
    // The upper bound catches a panel so overexposed that its red saturates and the wood turns
    // white.
    EXPECT_LT(wood.r, 250);
    EXPECT_GT(wood.g, 100);

    // A cube turned 45 degrees shows two side faces; the sun shines on the left one.
    Frame3D sides = camera_frame(VIEW);
    // The light travels toward +x, so the face turned toward -x, left on the screen, receives it
    // and the other one does not.
    sides.sun = {true, glm::normalize(glm::vec3(1.0f, -0.2f, 0.0f)), 2.75f};
    sides.items.push_back(box(glm::vec3(1.5f), {0.8f, 0.8f, 0.8f, 1.0f},
                              glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0, 1, 0))));
    auto lit = draw(sides);
    // The turned cube shows an upright edge at the middle column, so 20 pixels to either side
    // lands on a different face.
    const Rgba left = pixel(*lit, VIEW.x / 2 - 20, VIEW.y / 2);
    const Rgba right = pixel(*lit, VIEW.x / 2 + 20, VIEW.y / 2);
    // The margin is over the sum of three channels, so 150 means about 50 steps in each for a grey
    // box.
    EXPECT_GT(brightness(left), brightness(right) + 150);
    EXPECT_GT(brightness(right), 60) << "ambient keeps the unlit face from black";
    EXPECT_TRUE(near(pixel(*lit, 2, 2), SKY, 1));
}

TEST_P(RenderTest, BlendedBoxMixesWithTheOpaqueOneBehindItFromBothSides) {
    Frame3D frame = camera_frame(VIEW);
    frame.sun = {true, glm::normalize(glm::vec3(0.6f, -0.6f, -0.5f)), 2.0f};
    DrawItem glass = box({1.0f, 1.0f, 0.1f}, {0.0f, 0.0f, 1.0f, 0.5f},
                         glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 1)));
    glass.material.blend = true;
    // With culling off, the back of the glass is drawn as well, which makes two translucent layers
    // at the centre.
    glass.material.cull_back = false;
    // Listed before the wall it covers: the renderer must still draw it last.
    frame.items.push_back(glass);
    frame.items.push_back(box({3.0f, 3.0f, 0.1f}, {1.0f, 0.0f, 0.0f, 1.0f}));
    auto img = draw(frame);
    // The wall's red passes two layers of alpha 0.5, so a quarter is left: a wall red of 200
    // should give about 50 here.
    const Rgba mixed = pixel(*img, VIEW.x / 2, VIEW.y / 2);
    // The sample must miss the glass but hit the wall. Seen from z = 5, the glass reaches about 66
    // pixels below the centre and the wall about 158, so 70 lies between. Changing the sizes or
    // the camera means working this out again.
    const Rgba wall = pixel(*img, VIEW.x / 2, VIEW.y / 2 + 70);
    EXPECT_GT(wall.r, 150);
    EXPECT_LT(wall.b, 30);
    // Both faces of the glass are drawn, and each lets half of what lies behind through.
    EXPECT_NEAR(mixed.r, wall.r / 4, 20) << mixed.r << " " << wall.r;
    EXPECT_GT(mixed.b, 60);
    // Counts items, not faces: the glass counts once although both its sides are drawn.
    EXPECT_EQ(view_->renderer().stats().blended_items, 1);
}

TEST_P(RenderTest, UnshadedTexturedQuadShowsTheImageUpright) {
    // 8 x 8 texels in four flat quarters: red, green on top; blue, white below.
    const std::uint8_t quarters[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<std::uint8_t> texels;
    // Integer division picks the quarter: texel (5, 2) gives (2 / 4) * 2 + 5 / 4 = 1, which is
    // green. Row 0 is the top of the picture.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) texels.insert(texels.end(), quarters[(y / 4) * 2 + x / 4], quarters[(y / 4) * 2 + x / 4] + 4);
    }
    auto image = Image::make(8, 8, texels);
    Frame3D frame = camera_frame(VIEW);
    frame.sun = {true, {0, 0, -1}, 5.0f};  // must not matter
    DrawItem quad;
    quad.shape.kind = MeshKind::Quad;
    quad.shape.size = {2.0f, 2.0f, 1.0f};
    quad.material.texture = image;
    quad.material.unshaded = true;
    quad.material.cull_back = false;
    frame.items.push_back(quad);
    auto img = draw(frame);
    const glm::vec4 centres[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    for (int q = 0; q < 4; ++q) {
        // The quad spans -1 to 1, so the quarters have their centres at plus or minus 0.5. For q =
        // 2 that is (-0.5, -0.5), the lower left one, which must be blue. The centres lie well
        // away from the seams, where filtering would mix colours.
        const glm::vec4 at{q % 2 == 0 ? -0.5f : 0.5f, q < 2 ? 0.5f : -0.5f, 0.0f, 1.0f};
        const glm::vec4 clip = frame.projection * frame.view * at;
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * VIEW.x);
        const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * VIEW.y);
        EXPECT_TRUE(near(pixel(*img, x, y), centres[q], 3)) << "quarter " << q;
    }
    EXPECT_EQ(view_->renderer().cached_textures(), 1u);
    // The image is held here, in `quad` and in the copy of `quad` inside the frame. All three must
    // let go before it can expire.
    image.reset();
    quad.material.texture.reset();
    frame.items.clear();
    // The texture cache is tidied in the course of a render, so an empty frame is drawn before
    // counting again.
    draw(frame);
    EXPECT_EQ(view_->renderer().cached_textures(), 0u) << "the copy of a gone image is dropped";
}

TEST_P(RenderTest, LitTexturedBoxShadesLikeOneOfTheTexelsColour) {
    // A white box over a flat texture of the wood colour must come out as the plain wood box does,
    // with both lights, at the centre and toward a lit edge.
    const glm::vec4 wood{0.9f, 0.6f, 0.25f, 1.0f};
    Frame3D frame = camera_frame(VIEW, {0.0f, 0.38f, 8.45f});
    frame.sun = {true, glm::normalize(glm::vec3(0.293f, -0.743f, -0.601f)), 2.75f};
    frame.fill = {true, {2.2f, 2.4f, 4.4f}, 1.08f, 12.0f};
    frame.items.push_back(box({2.0f, 2.0f, 0.2f}, wood,
                              glm::rotate(glm::mat4(1.0f), glm::radians(25.0f), glm::vec3(0, 1, 0))));
    // Set before the first draw and left alone after it, so the two pictures differ only in where
    // the colour comes from.
    frame.items.back().material.metallic = 0.3f;
    auto plain = draw(frame);
    // Rounding to bytes moves the colour by up to half a step, for example 63.75 to 64 for blue,
    // which is one reason for the tolerance of 2 below.
    const std::uint8_t texel[4] = {static_cast<std::uint8_t>(to_byte(wood.r)), static_cast<std::uint8_t>(to_byte(wood.g)),
                                   static_cast<std::uint8_t>(to_byte(wood.b)), 255};
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 16; ++i) texels.insert(texels.end(), texel, texel + 4);
    frame.items.back().material.texture = Image::make(4, 4, texels);
    // The albedo goes to white, since texture and albedo multiply: leaving the wood colour here
    // would apply it twice.
    frame.items.back().material.albedo = glm::vec4(1.0f);
    auto textured = draw(frame);
    for (auto [x, y] : {std::pair{VIEW.x / 2, VIEW.y / 2}, {VIEW.x / 2 + 30, VIEW.y / 2 - 30}}) {
        const Rgba want = pixel(*plain, x, y);
        EXPECT_GT(want.r, 120) << "the box covers " << x << "," << y;
        // near() wants channels from 0 to 1, so the bytes of the plain picture are divided by 255
        // and come back to the same bytes inside it.
        EXPECT_TRUE(near(pixel(*textured, x, y), glm::vec4(want.r, want.g, want.b, want.a) / 255.0f, 2)) << x << "," << y;
    }
}

TEST_P(RenderTest, RoundedPanelHasFillBorderAndClearCornersAndClipsToItsRect) {
    // Without a camera the frame is only its clear colour, so each pixel below comes from the
    // interface list.
    Frame3D frame;
    frame.clear_color = {0, 0, 0, 1};
    DrawList ui;
    UiRectCmd panel;
    // Position, then width and height: the panel spans x 20 to 140 and y 20 to 100. The 6 pixel
    // border lies inside that, so (137, 60) is border, and (22, 22) is about 30 from the corner's
    // centre at (44, 44), past the radius of 24.
    panel.rect = {20, 20, 120, 80};
    panel.fill = {1, 1, 1, 1};
    panel.radius = 24;
    panel.border = {1, 0, 0, 1};
    panel.border_width = 6;
    ui.commands.push_back({panel, false, {}});
    UiRectCmd clipped;
    clipped.rect = {20, 150, 120, 60};
    clipped.fill = {0, 1, 0, 1};
    // The clip ends at x = 80 while the rectangle runs on to 140, so x = 50 shows and x = 110 does
    // not.
    ui.commands.push_back({clipped, true, Rect{20, 150, 60, 60}});
    auto img = draw(frame, ui);
    EXPECT_TRUE(near(pixel(*img, 80, 60), {1, 1, 1, 1}, 2)) << "fill";
    EXPECT_TRUE(near(pixel(*img, 80, 22), {1, 0, 0, 1}, 2)) << "top border";
    EXPECT_TRUE(near(pixel(*img, 137, 60), {1, 0, 0, 1}, 2)) << "right border";
    EXPECT_TRUE(near(pixel(*img, 22, 22), {0, 0, 0, 1}, 2)) << "outside the rounded corner";
    EXPECT_TRUE(near(pixel(*img, 10, 60), {0, 0, 0, 1}, 0)) << "outside";
    EXPECT_TRUE(near(pixel(*img, 50, 180), {0, 1, 0, 1}, 2)) << "inside the clip";
    EXPECT_TRUE(near(pixel(*img, 110, 180), {0, 0, 0, 1}, 0)) << "clipped away";
    // An antialiased edge: some pixel on the arc is neither fill nor background.
    bool partial = false;
    // Row 27 meets the arc near x = 26.6. Border and fill both have full red, so a middling red
    // can only come from the outer edge mixing with the black behind.
    for (int x = 20; x < 44 && !partial; ++x) {
        const Rgba p = pixel(*img, x, 27);
        partial = p.r > 20 && p.r < 235;
    }
    EXPECT_TRUE(partial);
}

// The drawn ink of a region: its columns and rows that differ from black.
struct Ink {
    // The bounds start crossed, so the first inked pixel sets all four through min and max.
    // `right` stays -1 while nothing was found, which is what any() tests.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    bool any() const { return right >= 0; }
};

// x1 and y1 are exclusive and the region must lie inside the image. Even a faint antialiased pixel
// counts as ink, so this works only over a pure black background.
Ink ink_in(const Image& img, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (brightness(pixel(img, x, y)) > 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

TEST_P(RenderTest, TextDrawsInItsLineBoxAsWideAsMeasured) {
    // Measures with the same font library the view draws with; otherwise the widths could not be
    // expected to agree.
    FontTextMeasurer measurer(*fonts_);
    Frame3D frame;
    DrawList ui;
    struct Case {
        std::string text;
        float px;
        glm::vec2 origin;
    };
    const Case cases[] = {{"Moves 12 $340", 18.0f, {10, 10}}, {"Level 200 Wood", 24.0f, {10, 60}}};
    for (const Case& c : cases) ui.commands.push_back({UiTextCmd{c.origin, c.text, c.px, {1, 1, 1, 1}}, false, {}});
    auto img = draw(frame, ui);
    for (const Case& c : cases) {
        const float line = measurer.line_height(c.px);
        const float width = measurer.measure(c.text, c.px);
        // Searches the full width of the view, not just the measured width, so that ink spilling
        // out on either side is noticed.
        const Ink ink = ink_in(*img, 0, static_cast<int>(c.origin.y), VIEW.x, static_cast<int>(c.origin.y + line));
        ASSERT_TRUE(ink.any()) << c.text;
        EXPECT_GT(line, c.px);
        EXPECT_LT(line, c.px * 1.6f);
        // Only the side bearings of the first and last glyph lie between ink and advance.
        const float bearing = std::max(2.0f, 0.1f * c.px);
        // The allowance is 2 pixels for the 18 pixel text and 2.4 for the 24 pixel one.
        EXPECT_LE(std::abs(static_cast<float>(ink.left) - c.origin.x), bearing) << c.text;
        // `right` is the last inked column, so 1 is added to get the edge that compares with
        // origin plus width.
        EXPECT_LE(std::abs(static_cast<float>(ink.right + 1) - (c.origin.x + width)), bearing) << c.text;
        EXPECT_GE(ink.top, static_cast<int>(c.origin.y)) << c.text;
    }
    // Longer text measures wider, and a size change changes the width.
    EXPECT_GT(measurer.measure("Moves 123", 18.0f), measurer.measure("Moves 12", 18.0f));
    // Doubling the size should about double the width; 1.8 leaves room for hinting and rounding.
    EXPECT_GT(measurer.measure("Moves", 36.0f), measurer.measure("Moves", 18.0f) * 1.8f);
}

// The glyph atlas starts small and grows while a frame is drawn; text placed after it grew must
// still find its glyphs, so the frame that grew it equals the same frame drawn again.
TEST_P(RenderTest, TextDrawnWhileTheGlyphAtlasGrowsMatchesTheSameFrameDrawnAgain) {
    Frame3D frame;
    DrawList ui;
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Short runs, all on the screen, so that wherever the atlas grows the rest of that run shows.
    int run = 0;
    // Seven sizes with 21 runs each make 147 runs. Each size needs its own glyphs, which is what
    // fills the atlas.
    for (float px = 40.0f; px <= 76.0f; px += 6.0f) {
        for (std::size_t at = 0; at < letters.size(); at += 3, ++run) {
            // Four columns and twelve rows, starting over after 48 runs, so runs overlap. That
            // does no harm, as only equality of the two pictures is checked.
            const glm::vec2 origin{static_cast<float>(run % 4) * 50.0f, static_cast<float>((run / 4) % 12) * 20.0f};
            ui.commands.push_back({UiTextCmd{origin, letters.substr(at, 3), px, {1, 1, 1, 1}}, false, {}});
        }
    }
    const float y = 290.0f;
    ui.commands.push_back({UiTextCmd{{4.0f, y}, "Moves 12 $340", 18.0f, {1, 1, 1, 1}}, false, {}});
    const auto grown = draw(frame, ui);
    const auto again = draw(frame, ui);
    ASSERT_EQ(grown->rgba.size(), again->rgba.size());
    EXPECT_TRUE(grown->rgba == again->rgba);
    // Two blank pictures would be equal too, so this makes sure that text was drawn at all.
    EXPECT_TRUE(ink_in(*again, 0, static_cast<int>(y), VIEW.x, static_cast<int>(y) + 24).any());
}

TEST_P(RenderTest, InterfaceSymbolsEachDrawAGlyph) {
    const char* symbols[] = {"•", "‹", "›", "↻", "—", "$"};
    Frame3D frame;
    DrawList ui;
    for (int i = 0; i < 6; ++i) {
        ui.commands.push_back({UiTextCmd{{10.0f + 36.0f * static_cast<float>(i), 10.0f}, symbols[i], 24.0f, {1, 1, 1, 1}},
                               false, {}});
    }
    auto img = draw(frame, ui);
    for (int i = 0; i < 6; ++i) {
        // Symbols stand 36 pixels apart and each search window is 36 wide, from x0 - 2 to x0 + 34,
        // so windows touch but never overlap and a neighbour's ink is not counted twice.
        const int x0 = 10 + 36 * i;
        EXPECT_TRUE(ink_in(*img, x0 - 2, 8, x0 + 34, 50).any()) << symbols[i];
    }
}

TEST_P(RenderTest, LargestBoardDrawsInAHandfulOfCalls) {
    Frame3D frame = camera_frame(VIEW, {0.0f, 0.38f, 8.45f});
    frame.sun = {true, glm::normalize(glm::vec3(0.293f, -0.743f, -0.601f)), 2.75f};
    // 120 panels of three boxes (two of them translucent), 480 screws of a head and two bars.
    for (int p = 0; p < 120; ++p) {
        // Five columns by four rows fill a layer of 20, and six layers go back by 0.3 each. Panel
        // 27 stands in column 2, row 1, layer 1, at (0, -0.5, -0.3).
        const glm::mat4 at = glm::translate(glm::mat4(1.0f), glm::vec3(static_cast<float>(p % 5) - 2.0f,
                                                                        static_cast<float>((p / 5) % 4) - 1.5f,
                                                                        -0.3f * static_cast<float>(p / 20)));
        frame.items.push_back(box({0.9f, 0.6f, 0.12f}, {0.9f, 0.6f, 0.25f, 1.0f}, at));
        for (int i = 0; i < 2; ++i) {
            // The panel's front is at 0.06 and the line spans 0.061 to 0.079, so it sits just in
            // front without sharing a plane with it.
            DrawItem line = box({0.75f, 0.018f, 0.018f}, {0.5f, 0.3f, 0.13f, 0.32f},
                                glm::translate(at, glm::vec3(0, -0.07f + 0.14f * static_cast<float>(i), 0.07f)));
            line.material.blend = true;
            line.material.cull_back = false;
            frame.items.push_back(line);
        }
        for (int s = 0; s < 4; ++s) {
            const glm::mat4 screw = glm::translate(at, glm::vec3(-0.3f + 0.2f * static_cast<float>(s), 0, 0.1f));
            DrawItem head;
            head.shape = {MeshKind::Cylinder, glm::vec3(1.0f), 0.135f, 0.148f, 0.062f, 32};
            head.material.albedo = {0.2f, 0.5f, 0.9f, 1.0f};
            // The quarter turn about x points what lay along y toward the camera, so the screw
            // shows its round end.
            head.world = glm::rotate(screw, glm::radians(90.0f), glm::vec3(1, 0, 0));
            frame.items.push_back(head);
            frame.items.push_back(box({0.19f, 0.026f, 0.018f}, {1, 1, 1, 1}, screw));
            frame.items.push_back(box({0.026f, 0.19f, 0.018f}, {1, 1, 1, 1}, screw));
        }
    }
    // Each panel adds 1 + 2 + 4 * 3 = 15 items, and 120 panels make 1800.
    ASSERT_EQ(frame.items.size(), 1800u);
    draw(frame);
    const RenderStats& stats = view_->renderer().stats();
    EXPECT_EQ(stats.items, 1800);
    EXPECT_EQ(stats.blended_items, 240);
    // The limit can only hold if many items share a call; one call for each item would make 1800.
    EXPECT_LE(stats.draw_calls, 20);
}

TEST_P(RenderTest, ScreenshotSurvivesAPngRoundTrip) {
    Frame3D frame = camera_frame(VIEW);
    frame.sun = {true, {0.3f, -0.5f, -0.8f}, 2.75f};
    frame.items.push_back(box(glm::vec3(1.0f), {0.3f, 0.7f, 0.2f, 1.0f}));
    ASSERT_TRUE(view_->render(frame, {}));
    // Each context runs as its own test process, possibly at the same time: one file each.
    const std::string path = ::testing::TempDir() + "render_round_trip_" + std::to_string(::getpid()) + ".png";
    // Nothing is rendered between saving and read_pixels(), so both take the same frame.
    ASSERT_TRUE(view_->save_png(path));
    auto drawn = view_->read_pixels();
    auto loaded = PngFile::read(path);
    // Removed before the assertions, so a failing one leaves no file behind. The last check also
    // relies on the file being gone.
    std::remove(path.c_str());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, drawn->width);
    EXPECT_EQ(loaded->height, drawn->height);
    EXPECT_TRUE(loaded->rgba == drawn->rgba);
    EXPECT_FALSE(PngFile::read(path)) << "a missing file reads as nothing";
}

// Under a software GL the frame is resolved and presented by drawing; the picture must be the
// blit's to the last bit, antialiased edges included.
TEST_P(RenderTest, DrawnCopiesGiveTheBlitsPicture) {
    if (view_->is_es()) GTEST_SKIP() << "GLES 3.0 has no multisampled textures, so it always blits";
    Frame3D frame = camera_frame(VIEW);
    frame.sun = {true, {0.3f, -0.5f, -0.8f}, 2.75f};
    // The turn about a slanted axis gives slanted edges, where antialiasing has partly covered
    // pixels to resolve.
    frame.items.push_back(box(glm::vec3(1.2f), {0.8f, 0.3f, 0.2f, 1.0f},
                              glm::rotate(glm::mat4(1.0f), glm::radians(33.0f), glm::vec3(0.3f, 1.0f, 0.1f))));
    DrawList ui;
    UiRectCmd panel;
    panel.rect = {20.0f, 20.0f, 90.0f, 40.0f};
    panel.fill = {0.1f, 0.2f, 0.9f, 0.6f};
    panel.radius = 12.0f;
    ui.commands.push_back({panel, false, {}});
    std::shared_ptr<Image> pictures[2];
    int i = 0;
    for (const TargetCopy copy : {TargetCopy::Blit, TargetCopy::Draw}) {
        std::string error;
        // Uses the context the view made in SetUp. Each renderer lives for one pass of the loop,
        // so the first is gone before the second is made.
        auto renderer = Renderer::create(SDL_GL_GetProcAddress, false, *fonts_, &error, copy);
        ASSERT_TRUE(renderer) << error;
        // Were another way of copying chosen silently, the test would compare one method with
        // itself.
        EXPECT_EQ(renderer->target_copy(), copy);
        ASSERT_TRUE(renderer->render(frame, ui, VIEW));
        pictures[i++] = renderer->read_pixels();
        ASSERT_TRUE(pictures[i - 1]);
    }
    EXPECT_TRUE(pictures[0]->rgba == pictures[1]->rgba);
}

// The returned names become test name suffixes, which must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Contexts, RenderTest, ::testing::Values(GlFlavor::Desktop, GlFlavor::Es),
                         [](const auto& param_info) { return param_info.param == GlFlavor::Es ? "Gles3" : "Gl33"; });

}  // namespace
}  // namespace engine
