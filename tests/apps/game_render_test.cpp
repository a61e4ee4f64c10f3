// The game drawn by the real renderer offscreen: pixels of level 1's board and of its HUD.
#include <gtest/gtest.h>

#include <cstdlib>

#include "apps/host/game_host.h"
#include "engine/app/sdl_offscreen_view.h"
#include "engine/render/font_library.h"
#include "engine/render/font_text_measurer.h"
#include "engine/scene/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox.h"
#include "tests/engine/render/offscreen_support.h"

namespace kelbix {
namespace {

constexpr glm::ivec2 VIEW{1080, 1920};

class GameRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::keep_gl_driver_loaded();
    }

    void SetUp() override {
        std::string error;
        fonts = engine::FontLibrary::create("DejaVu Sans", &error);
        ASSERT_TRUE(fonts) << error;
        measurer = std::make_unique<engine::FontTextMeasurer>(*fonts);
        view = engine::SdlOffscreenView::create(VIEW, *fonts, &error);
        ASSERT_TRUE(view) << error;  // no GL context is a failure, never a skip
    }

    void TearDown() override {
        host.reset();
        view.reset();
    }

    void start(bool with_hud) {
        GameHost::Options o;
        o.view_size_px = glm::vec2(VIEW);
        o.text = with_hud ? measurer.get() : nullptr;
        host = std::make_unique<GameHost>(o);
        host->start();
        host->advance(0.5);
        host->build_frame();
        ASSERT_TRUE(view->render(host->frame_3d(), host->frame_ui()));
        pixels = view->read_pixels();
        ASSERT_TRUE(pixels);
        ASSERT_EQ(pixels->width, VIEW.x);
    }

    glm::ivec3 at(glm::vec2 p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, pixels->width - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, pixels->height - 1);
        const std::uint8_t* px = &pixels->rgba[static_cast<std::size_t>((y * pixels->width + x) * 4)];
        return {px[0], px[1], px[2]};
    }

    glm::vec2 screen(glm::vec3 world) const {
        return host->main().camera->world_to_screen(world, glm::vec2(VIEW));
    }

    std::unique_ptr<engine::FontLibrary> fonts;
    std::unique_ptr<engine::FontTextMeasurer> measurer;
    std::unique_ptr<engine::SdlOffscreenView> view;
    std::unique_ptr<GameHost> host;
    std::shared_ptr<engine::Image> pixels;
};

void expect_near_rgb(glm::ivec3 actual, glm::ivec3 expected, int tolerance, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

TEST_F(GameRender, LevelOneShowsSkyWoodAndScrews) {
    start(false);
    // No image packs here: level 1's fallback colour fills the view behind the board.
    const glm::ivec3 backdrop{124, 215, 250};  // (0.4866, 0.843, 0.98)
    expect_near_rgb(at({2, 2}), backdrop, 2, "top-left corner");
    expect_near_rgb(at({VIEW.x - 3.0f, 2}), backdrop, 2, "top-right corner");

    const Main& game = host->main();
    for (const PartData& part : game.parts) {
        // Near the top edge of the front face, clear of screws and grain lines.
        const glm::vec3 local(0.0f, 0.42f * static_cast<float>(part.size.y), 0.5f * static_cast<float>(part.size.z));
        const glm::vec3 world = glm::vec3(part.node->world_transform() * glm::vec4(local, 1.0f));
        const glm::ivec3 c = at(screen(world));
        EXPECT_GT(c.r, 150) << part.id;
        EXPECT_GT(c.r, c.g + 30) << part.id;
        EXPECT_GT(c.g, c.b + 30) << part.id;  // warm wood, not sky
    }
    for (const ScrewData& screw : game.screws) {
        // Between the arms of the cross, inside the head.
        const glm::vec2 centre = screen(screw.node->world_position());
        const glm::ivec3 c = at(centre + glm::vec2(22.0f, -22.0f));
        const glm::ivec3 want = glm::ivec3(glm::vec3(screw.color_value) * 255.0f);
        const int strongest = want.r >= want.g && want.r >= want.b ? 0 : (want.g >= want.b ? 1 : 2);
        EXPECT_EQ(c[strongest], std::max({c.r, c.g, c.b})) << screw.color_name;
        EXPECT_GT(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 60) << screw.color_name;
        // The cross at the centre is in the mark colour: white on these three colours.
        const glm::ivec3 mark = at(centre);
        EXPECT_GT(std::min({mark.r, mark.g, mark.b}), 170) << screw.color_name;
    }
}

TEST_F(GameRender, HudShowsTheFourBoxesAndTheBottomBar) {
    start(true);
    const Main& game = host->main();
    for (const BoxSlot& slot : game.slots) {
        const engine::Rect r = slot.panel->screen_rect();
        ASSERT_GT(r.w, 100.0f);
        // Just inside the panel's left edge, below the corner rounding, above the holes.
        const glm::ivec3 c = at({r.x + 14.0f, r.y + r.h * 0.3f});
        if (slot.unlocked) {
            const glm::ivec3 want = glm::ivec3(glm::vec3(slot.color_value) * 255.0f);
            expect_near_rgb(c, want, 40, slot.color_name.c_str());
        } else {
            EXPECT_LT(std::max({c.r, c.g, c.b}), 60) << "locked box " << slot.index;
        }
    }
    for (std::size_t i = 0; i < game.bottom_row->child_count(); ++i) {
        const engine::Rect r = game.bottom_row->child(i)->screen_rect();
        EXPECT_GT(r.h, 90.0f);
        EXPECT_GT(r.y + r.h, VIEW.y - 40.0f);
        const glm::ivec3 c = at({r.x + 12.0f, r.y + r.h * 0.5f});
        EXPECT_LT(std::max({c.r, c.g, c.b}), 80) << "bottom button " << i;
    }
}

}  // namespace
}  // namespace kelbix
