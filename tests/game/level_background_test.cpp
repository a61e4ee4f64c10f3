// The level background: the plane in front of the camera, its fit to the view and the image,
// the choice of image per level, the fallback colours, and the picture as the renderer draws it.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "apps/host/game_host.h"
#include "engine/anim/tween_manager.h"
#include "engine/app/sdl_offscreen_view.h"
#include "engine/io/file_system.h"
#include "engine/render/font_library.h"
#include "engine/render/png_file.h"
#include "engine/render/sdl_image_decoder.h"
#include "engine/scene/camera.h"
#include "engine/scene/mesh_instance.h"
#include "engine/scene/scene.h"
#include "game/main.h"
#include "tests/engine/render/offscreen_support.h"
#include "tests/support/temp_folder.h"

namespace kelbix::testing {
namespace {

namespace fs = std::filesystem;

void expect_color_near(const Color& actual, const Color& expected, double tolerance = 1e-4) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// An n × n picture: red and green quadrants on top, blue and white below.
std::shared_ptr<engine::Image> quadrant_image(int n) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const bool right = x >= n / 2;
            const bool bottom = y >= n / 2;
            const std::uint8_t r = !bottom && !right ? 255 : (bottom && right ? 255 : 0);
            const std::uint8_t g = right ? 255 : 0;
            const std::uint8_t b = bottom ? 255 : 0;
            px.insert(px.end(), {r, g, b, 255});
        }
    }
    return engine::Image::make(n, n, std::move(px));
}

// A content root and a player folder of its own, removed afterwards.
class TempContent {
public:
    TempContent() : root_(folder_.path()) { fs::create_directories(user()); }
    bool ok() const { return !root_.empty(); }
    std::string content() const { return root_ + "/content"; }
    std::string user() const { return root_ + "/user"; }
    std::string image(const std::string& rel) const { return content() + "/image_packs/default/" + rel; }

    void write_png(const std::string& rel, const engine::Image& image) const {
        fs::create_directories(fs::path(this->image(rel)).parent_path());
        ASSERT_TRUE(engine::PngFile::write(image, this->image(rel)));
    }
    void write_text(const std::string& rel, const std::string& text) const {
        fs::create_directories(fs::path(image(rel)).parent_path());
        std::ofstream(image(rel)) << text;
    }

private:
    TempFolder folder_{"kelbix-background"};
    std::string root_;
};

class LevelBackground : public ::testing::Test {
protected:
    LevelBackground() : game(platform) {
        platform.scene = &scene;
        platform.tweens = &tweens;
        platform.files = &files;
        platform.images = &decoder;
        platform.content_root = tree.content();
        platform.user_dir = tree.user();
        platform.view_size_px = {1080.0f, 1920.0f};
    }
    void SetUp() override { ASSERT_TRUE(tree.ok()); }

    glm::vec2 plane_size() const { return glm::vec2(game.background_mesh->mesh().size); }

    TempContent tree;
    engine::Scene scene;
    engine::TweenManager tweens;
    engine::FileSystem files;
    engine::SdlImageDecoder decoder;
    Platform platform;
    Main game;
};

TEST_F(LevelBackground, PlaneHangsBeforeTheCameraInSkyColour) {
    game._build_world();
    ASSERT_TRUE(game.background_mesh);
    ASSERT_EQ(game.background_material, &game.background_mesh->material());
    EXPECT_EQ(game.background_mesh->parent(), game.camera);
    EXPECT_EQ(game.background_mesh->name(), "LevelPhotoBackground");
    EXPECT_EQ(game.background_mesh->position(), glm::vec3(0.0f, 0.0f, -12.0f));
    EXPECT_EQ(game.background_mesh->rotation_degrees(), glm::vec3(0.0f));
    EXPECT_EQ(game.background_mesh->mesh().kind, engine::MeshKind::Quad);
    const engine::MaterialDesc& m = *game.background_material;
    EXPECT_TRUE(m.unshaded);
    EXPECT_FALSE(m.cull_back);
    EXPECT_FALSE(m.blend);
    EXPECT_FLOAT_EQ(m.roughness, 1.0f);
    EXPECT_FALSE(m.texture);
    expect_color_near(Color(m.albedo), Main::SKY_COLOR);
    // Until a level starts the plane fills the view.
    EXPECT_NEAR(plane_size().x, 4.1274f, 1e-3f);
    EXPECT_NEAR(plane_size().y, 7.3375f, 1e-3f);
    EXPECT_TRUE(game.current_level_image_path.empty());
}

TEST_F(LevelBackground, FitShowsTheWholeImageAsLargeAsTheViewAllows) {
    game._build_world();
    struct Case {
        glm::vec2 view;
        int image_w, image_h;  // 0 × 0: no texture
        float width, height;
    };
    const Case cases[] = {
        {{1080, 1920}, 1024, 1024, 4.1274f, 4.1274f},  // strips above and below
        {{1080, 1920}, 600, 1200, 3.6688f, 7.3375f},   // strips left and right
        {{1000, 1000}, 512, 512, 7.3375f, 7.3375f},    // equal aspects
        {{1080, 1920}, 0, 0, 4.1274f, 7.3375f},        // no image: fills the view
        {{1080, 0}, 0, 0, 4.1274f, 7.3375f},           // no height: taken as 9:16
        {{1080, 0}, 1024, 1024, 4.1274f, 4.1274f},
        {{1920, 1080}, 1024, 1024, 7.3375f, 7.3375f},
        {{1920, 1080}, 4096, 1024, 13.0444f, 3.2611f},
        {{1, 1000}, 1, 1000, 0.0073375f, 0.73375f},    // the aspect floor of 0.01
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.view.x << "x" << c.view.y << " image " << c.image_w << "x"
                                          << c.image_h);
        platform.view_size_px = c.view;
        engine::ImageRef texture;
        if (c.image_w > 0) {
            const auto bytes = static_cast<std::size_t>(c.image_w * c.image_h * 4);
            texture = engine::Image::make(c.image_w, c.image_h, std::vector<std::uint8_t>(bytes));
        }
        game._fit_background_plane(texture);
        EXPECT_NEAR(plane_size().x, c.width, 1e-3f * std::max(1.0f, c.width));
        EXPECT_NEAR(plane_size().y, c.height, 1e-3f * std::max(1.0f, c.height));
    }
    // A texture of no size counts as none.
    platform.view_size_px = {1080, 1920};
    game._fit_background_plane(engine::Image::make(0, 0, {}));
    EXPECT_NEAR(plane_size().x, 4.1274f, 1e-3f);
    EXPECT_NEAR(plane_size().y, 7.3375f, 1e-3f);
}

// Beside a picture narrower than the view, a darkened enlargement of it fills the view from
// behind, so a landscape screen shows no flat strips; the picture itself stays whole.
TEST_F(LevelBackground, BackdropFillsTheViewBesideANarrowPicture) {
    game._build_world();
    ASSERT_EQ(game.background_mesh->child_count(), 1u);
    const auto& backdrop = static_cast<const engine::MeshInstance&>(*game.background_mesh->child(0));
    EXPECT_EQ(backdrop.mesh().kind, engine::MeshKind::Quad);
    EXPECT_TRUE(backdrop.material().unshaded);
    EXPECT_LT(backdrop.position().z, 0.0f);  // behind the picture
    struct Case {
        glm::vec2 view;
        int image_w, image_h;
        bool shown;
    };
    const Case cases[] = {
        {{1920, 1080}, 1080, 1920, true},  {{2520, 1080}, 1024, 1024, true}, {{1920, 1080}, 1024, 1024, true},
        {{1080, 1920}, 600, 1200, true},   {{1080, 1920}, 1024, 1024, false}, {{1080, 1920}, 1080, 1920, false},
        {{1920, 1080}, 4096, 1024, false}, {{1920, 1080}, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.view.x << "x" << c.view.y << " image " << c.image_w << "x"
                                          << c.image_h);
        platform.view_size_px = c.view;
        engine::ImageRef texture;
        if (c.image_w > 0)
            texture = engine::Image::make(c.image_w, c.image_h,
                                          std::vector<std::uint8_t>(static_cast<std::size_t>(c.image_w * c.image_h * 4)));
        game._fit_background_plane(texture);
        EXPECT_EQ(backdrop.visible(), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(backdrop.material().texture, texture);
        // The picture touches the top and the bottom of the view: nothing shrinks it further.
        EXPECT_NEAR(plane_size().y, 7.3375f, 1e-3f);
        // The backdrop covers the whole view at its own depth, with the image's aspect.
        const float depth = 12.0f - backdrop.position().z;
        const float visible_h = 2.0f * depth * std::tan(17.0f * 3.14159265f / 180.0f);
        const glm::vec2 size(backdrop.mesh().size);
        EXPECT_GE(size.x, visible_h * c.view.x / c.view.y - 1e-3f);
        EXPECT_GE(size.y, visible_h - 1e-3f);
        EXPECT_NEAR(size.x / size.y, static_cast<float>(c.image_w) / static_cast<float>(c.image_h), 1e-3f);
    }
}

TEST_F(LevelBackground, FallbackColoursRepeatEveryHundredLevels) {
    struct Case {
        int level;
        Color color;
    };
    const Case cases[] = {
        {1, {0.4866, 0.843, 0.98, 1.0}},
        {100, {0.42, 0.88, 0.98, 1.0}},
        {200, {0.42, 0.88, 0.98, 1.0}},
        {101, {0.4866, 0.843, 0.98, 1.0}},
        {3, {0.4398, 0.869, 0.98, 1.0}},  // 111 mod 100 = 11
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        expect_color_near(Main::_fallback_background_color(c.level), c.color);
    }
}

TEST_F(LevelBackground, EachLevelTakesItsImageByIndex) {
    game._build_world();
    // None of these files exists: each level keeps its chosen path and shows its fallback colour.
    game.background_image_paths = {"/no/p0.png", "/no/p1.png", "/no/p2.png", "/no/p3.png", "/no/p4.png"};
    struct Case {
        int level;
        int index;
    };
    for (const Case c : {Case{1, 0}, Case{5, 4}, Case{6, 0}, Case{200, 4}, Case{2, 1}}) {
        SCOPED_TRACE(c.level);
        game._apply_level_background(c.level);
        EXPECT_EQ(game.current_level_image_path, game.background_image_paths[static_cast<std::size_t>(c.index)]);
        EXPECT_FALSE(game.background_material->texture);
        expect_color_near(Color(game.background_material->albedo), Main::_fallback_background_color(c.level));
    }
}

TEST_F(LevelBackground, LevelStartShowsItsImageOrItsColour) {
    tree.write_png("a_wide.png", *engine::Image::make(64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 90)));
    tree.write_text("b_broken.png", "not an image");
    game._on_startup();
    ASSERT_EQ(game.background_image_paths.size(), 2u);

    // Level 1: the image, untinted, twice as wide as high across the full width.
    EXPECT_EQ(game.current_level_image_path, tree.image("a_wide.png"));
    ASSERT_TRUE(game.background_material->texture);
    EXPECT_EQ(game.background_material->texture->width, 64);
    expect_color_near(Color(game.background_material->albedo), WHITE);
    EXPECT_NEAR(plane_size().x, 4.1274f, 1e-3f);
    EXPECT_NEAR(plane_size().y, 2.0637f, 1e-3f);

    // A turn of the window refits the same image.
    platform.view_size_px = {1920.0f, 1080.0f};
    game._on_viewport_resized();
    EXPECT_NEAR(plane_size().x, 13.0444f, 1e-3f);
    EXPECT_NEAR(plane_size().y, 6.5222f, 1e-3f);
    platform.view_size_px = {1080.0f, 1920.0f};

    // Level 2: a file that does not decode keeps its path and shows the colour over the view.
    game._start_level(2);
    EXPECT_EQ(game.current_level_image_path, tree.image("b_broken.png"));
    EXPECT_FALSE(game.background_material->texture);
    expect_color_near(Color(game.background_material->albedo), Main::_fallback_background_color(2));
    EXPECT_NEAR(plane_size().x, 4.1274f, 1e-3f);
    EXPECT_NEAR(plane_size().y, 7.3375f, 1e-3f);

    // An empty background list: the colour and no path.
    game.background_image_paths.clear();
    game._apply_level_background(3);
    EXPECT_TRUE(game.current_level_image_path.empty());
    EXPECT_FALSE(game.background_material->texture);
    expect_color_near(Color(game.background_material->albedo), Main::_fallback_background_color(3));
}

// A pack folder may hold entries named as pictures that are none: each keeps its level on its
// colour with its path chosen, and the level start does not wait on a FIFO.
TEST_F(LevelBackground, EntriesThatAreNoPicturesOfTheirKindShowTheColour) {
    tree.write_png("a_good.png", *quadrant_image(8));
    ASSERT_EQ(::mkfifo(tree.image("b_pipe.png").c_str(), 0600), 0);
    ASSERT_TRUE(fs::copy_file(tree.image("a_good.png"), tree.image("c_png_named.bmp")));
    ASSERT_EQ(::symlink("/dev/zero", tree.image("d_zero.jpg").c_str()), 0);
    ASSERT_EQ(::symlink(tree.image("b_pipe.png").c_str(), tree.image("e_to_pipe.webp").c_str()), 0);
    game._on_startup();
    ASSERT_EQ(game.background_image_paths.size(), 5u);
    EXPECT_TRUE(game.background_material->texture);
    for (int level = 2; level <= 5; ++level) {
        game._start_level(level);
        SCOPED_TRACE(game.current_level_image_path);
        EXPECT_EQ(game.current_level_image_path, game.background_image_paths[static_cast<std::size_t>(level - 1)]);
        EXPECT_FALSE(game.background_material->texture);
        expect_color_near(Color(game.background_material->albedo), Main::_fallback_background_color(level));
    }
}

// A width × height picture of a horizontal ramp, as JPEG when the name says so, else PNG.
void write_ramp(const std::string& path, int width, int height) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px.insert(px.end(), {static_cast<std::uint8_t>(x * 255 / width), 80, 160, 255});
    fs::create_directories(fs::path(path).parent_path());
    if (!path.ends_with(".jpg")) {
        ASSERT_TRUE(engine::PngFile::write(*engine::Image::make(width, height, std::move(px)), path));
        return;
    }
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(px.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(s);
    EXPECT_EQ(IMG_SaveJPG(s, path.c_str(), 90), 0);
    SDL_FreeSurface(s);
}

// A picture larger than the view is decoded no larger than the view's longer side, and the
// plane is sized from the picture's own aspect exactly as before.
TEST_F(LevelBackground, LargePicturesLoadAtTheViewsSizeWithTheirAspect) {
    struct Case {
        const char* name;
        int width, height;
        glm::vec2 view;
        int want_w, want_h;
    };
    const Case cases[] = {
        {"photo.jpg", 2000, 1500, {540.0f, 960.0f}, 960, 720},
        {"turned.jpg", 2000, 1500, {960.0f, 540.0f}, 960, 720},
        {"tall.png", 300, 1000, {270.0f, 480.0f}, 144, 480},
        {"odd.png", 1001, 333, {270.0f, 480.0f}, 480, 160},
        {"small.png", 64, 32, {1080.0f, 1920.0f}, 64, 32},
    };
    game._on_startup();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_ramp(tree.image(c.name), c.width, c.height);
        platform.view_size_px = c.view;
        game.background_image_paths = {tree.image(c.name)};
        game._apply_level_background(1);
        const engine::ImageRef& texture = game.background_material->texture;
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width, c.want_w);
        EXPECT_EQ(texture->height, c.want_h);
        // The plane as the written fit sizes it for the picture at full size.
        const double view_aspect = static_cast<double>(c.view.x) / c.view.y;
        const double aspect = static_cast<double>(c.width) / c.height;
        const double visible_h = 2.0 * 12.0 * std::tan(17.0 * std::numbers::pi / 180.0);
        const double want_w = aspect >= view_aspect ? visible_h * view_aspect : visible_h * aspect;
        const double want_h = aspect >= view_aspect ? want_w / aspect : visible_h;
        // Within half a pixel of the decoded picture's shorter side.
        const double slack = 0.5 / std::min(c.want_w, c.want_h) * std::max(want_w, want_h) + 1e-5;
        EXPECT_NEAR(plane_size().x, want_w, slack);
        EXPECT_NEAR(plane_size().y, want_h, slack);
    }
}

// A view that grows well past the size its picture was decoded for takes the picture again,
// sharp at the new size; a small growth keeps the picture it has.
TEST_F(LevelBackground, AViewThatOutgrowsItsPictureDecodesItAgain) {
    game._on_startup();
    write_ramp(tree.image("photo.jpg"), 2000, 1500);
    platform.view_size_px = {540.0f, 960.0f};
    game.background_image_paths = {tree.image("photo.jpg")};
    game._apply_level_background(1);
    const engine::ImageRef first = game.background_material->texture;
    ASSERT_TRUE(first);
    ASSERT_EQ(first->width, 960);

    platform.view_size_px = {600.0f, 1100.0f};
    game._on_viewport_resized();
    EXPECT_EQ(game.background_material->texture, first) << "a small growth";

    platform.view_size_px = {1080.0f, 1920.0f};
    game._on_viewport_resized();
    ASSERT_TRUE(game.background_material->texture);
    EXPECT_EQ(game.background_material->texture->width, 1920);
    EXPECT_EQ(game.background_material->texture->height, 1440);
}

TEST_F(LevelBackground, WithoutWorldOrDecoderNothingLoads) {
    tree.write_png("a.png", *quadrant_image(4));
    EXPECT_TRUE(game._load_background_texture(tree.image("a.png")));
    EXPECT_FALSE(game._load_background_texture(tree.image("missing.png")));

    // Before the world exists an apply only clears the path; the rest copes with no plane.
    game.background_image_paths = {tree.image("a.png")};
    game.current_level_image_path = "old";
    game._apply_level_background(1);
    EXPECT_TRUE(game.current_level_image_path.empty());
    game._fit_background_plane(nullptr);
    game._on_viewport_resized();
    EXPECT_FALSE(game.background_mesh);

    platform.images = nullptr;
    EXPECT_FALSE(game._load_background_texture(tree.image("a.png")));
}

struct Probe {
    int x, y;
    glm::ivec3 rgb;
    const char* what;
};

// The real renderer, offscreen, on a view of `size` showing only the background of a pack of
// one square picture in four colours; each probe's pixel must match within `tolerance`.
void expect_background_pixels(glm::ivec2 size, const std::vector<Probe>& probes, int tolerance) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::keep_gl_driver_loaded();
    TempContent tree;
    ASSERT_TRUE(tree.ok());
    tree.write_png("q.png", *quadrant_image(64));

    std::string error;
    auto fonts = engine::FontLibrary::create("DejaVu Sans", &error);
    ASSERT_TRUE(fonts) << error;
    auto view = engine::SdlOffscreenView::create(size, *fonts, &error);
    ASSERT_TRUE(view) << error;

    const engine::SdlImageDecoder decoder;
    GameHost::Options o;
    o.view_size_px = glm::vec2(size);
    o.images = &decoder;
    o.content_root = tree.content();
    o.user_dir = tree.user();
    {
        GameHost host(o);
        host.start();
        // Only the background: everything else in the world is hidden.
        Main& game = host.main();
        for (const auto& child : game.world_root->children())
            if (child.get() != game.camera) child->set_visible(false);
        host.build_frame();
        ASSERT_TRUE(view->render(host.frame_3d(), host.frame_ui()));
        const auto pixels = view->read_pixels();
        ASSERT_TRUE(pixels);
        for (const auto& p : probes) {
            const std::uint8_t* px = &pixels->rgba[static_cast<std::size_t>((p.y * pixels->width + p.x) * 4)];
            EXPECT_NEAR(px[0], p.rgb.r, tolerance) << p.what;
            EXPECT_NEAR(px[1], p.rgb.g, tolerance) << p.what;
            EXPECT_NEAR(px[2], p.rgb.b, tolerance) << p.what;
        }
    }
    view.reset();
}

// The image stands upright, unmirrored and unlit, with sky strips where the plane does not
// reach: a square image on a 9:16 view is full width, centred, 270 pixels high.
TEST(LevelBackgroundRender, ImageIsDrawnUprightAndUnlit) {
    expect_background_pixels({270, 480},
                             {
                                 {67, 172, {255, 0, 0}, "top left red"},
                                 {202, 172, {0, 255, 0}, "top right green"},
                                 {67, 307, {0, 0, 255}, "bottom left blue"},
                                 {202, 307, {255, 255, 255}, "bottom right white"},
                                 {135, 40, {133, 219, 255}, "sky above"},
                                 {135, 440, {133, 219, 255}, "sky below"},
                             },
                             6);
}

// On a landscape view the square picture stands whole at full height, x 105 to 375; beside it
// the darkened enlargement, 480 pixels square, shows the picture's own colours where flat sky
// would be.
TEST(LevelBackgroundRender, LandscapeSidesShowTheDarkenedPicture) {
    expect_background_pixels({480, 270},
                             {
                                 {172, 67, {255, 0, 0}, "picture top left red"},
                                 {307, 202, {255, 255, 255}, "picture bottom right white"},
                                 {20, 60, {107, 0, 0}, "left side: darkened red"},
                                 {460, 250, {107, 115, 128}, "right side: darkened white"},
                                 {460, 20, {0, 115, 0}, "right side: darkened green"},
                             },
                             8);
}

}  // namespace
}  // namespace kelbix::testing
