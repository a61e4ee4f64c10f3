// Each image kind the packs may hold decodes to RGBA, top row first, left column first.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/png_file.h"
#include "engine/render/sdl_image_decoder.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// Quadrants of an n × n picture: red, green on top; blue, white below.
std::vector<std::uint8_t> quadrants(int n) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const bool right = x >= n / 2;
            const bool bottom = y >= n / 2;
            const std::uint8_t r = (!bottom && !right) || (bottom && right) ? 255 : 0;
            const std::uint8_t g = (!bottom && right) || (bottom && right) ? 255 : 0;
            const std::uint8_t b = bottom ? 255 : 0;
            px.insert(px.end(), {r, g, b, 255});
        }
    }
    return px;
}

bool save_with_sdl(const std::string& path, int n, bool jpeg) {
    std::vector<std::uint8_t> px = quadrants(n);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = jpeg ? IMG_SaveJPG(s, path.c_str(), 95) == 0 : SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// 2 × 2 lossless WebP of the quadrant picture.
constexpr unsigned char WEBP_2X2[] = {
    0x52, 0x49, 0x46, 0x46, 0x2c, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x4c, 0x1f, 0x00,
    0x00, 0x00, 0x2f, 0x01, 0x40, 0x00, 0x00, 0x1f, 0x20, 0x10, 0x48, 0xde, 0x1f, 0x3a, 0x8d, 0xf9, 0x17, 0x10,
    0x14, 0xfc, 0x1f, 0xdd, 0xfc, 0x47, 0x64, 0x0f, 0xe0, 0x06, 0x0c, 0x11, 0xfd, 0x0f, 0x01, 0x00,
};

constexpr const char* SVG_4X4 =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
    "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\" fill=\"#ff0000\"/>"
    "<rect x=\"2\" y=\"0\" width=\"2\" height=\"2\" fill=\"#00ff00\"/>"
    "<rect x=\"0\" y=\"2\" width=\"2\" height=\"2\" fill=\"#0000ff\"/>"
    "<rect x=\"2\" y=\"2\" width=\"2\" height=\"2\" fill=\"#ffffff\"/></svg>";

class SdlImageDecoderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    kelbix::testing::TempFolder folder{"kelbix-decoder"};
    const std::string dir = folder.path();
    SdlImageDecoder decoder;
};

TEST_F(SdlImageDecoderTest, EveryPackImageKindDecodesUprightAndUnmirrored) {
    struct Case {
        const char* name;
        int size;
        int tolerance;  // JPEG is lossy
        std::function<bool(const std::string&)> write;
    };
    const Case cases[] = {
        {"q.png", 2, 0, [](const std::string& p) { return PngFile::write(*Image::make(2, 2, quadrants(2)), p); }},
        {"q.bmp", 2, 0, [](const std::string& p) { return save_with_sdl(p, 2, false); }},
        {"q.jpg", 32, 24, [](const std::string& p) { return save_with_sdl(p, 32, true); }},
        {"q.webp", 2, 0,
         [](const std::string& p) {
             std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(WEBP_2X2), sizeof WEBP_2X2);
             return true;
         }},
        {"q.svg", 4, 8, [](const std::string& p) { return static_cast<bool>(std::ofstream(p) << SVG_4X4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.write(path(c.name)));
        const ImageRef image = decoder.decode_file(path(c.name));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, c.size);
        ASSERT_EQ(image->height, c.size);
        ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(c.size * c.size * 4));
        EXPECT_NE(image->id, 0u);
        // Sample the middle of each quadrant, clear of JPEG's block edges.
        const std::vector<std::uint8_t> expected = quadrants(c.size);
        for (int qy : {0, 1}) {
            for (int qx : {0, 1}) {
                const int x = qx * c.size / 2 + c.size / 4;
                const int y = qy * c.size / 2 + c.size / 4;
                const auto at = static_cast<std::size_t>((y * c.size + x) * 4);
                for (std::size_t ch = 0; ch < 4; ++ch)
                    EXPECT_NEAR(image->rgba[at + ch], expected[at + ch], c.tolerance)
                        << "quadrant " << qx << "," << qy << " channel " << ch;
            }
        }
    }
}

TEST_F(SdlImageDecoderTest, UnreadableInputGivesNull) {
    std::ofstream(path("text.png")) << "not an image";
    std::ofstream(path("empty.jpg"));
    for (const std::string& p : {path("text.png"), path("empty.jpg"), path("missing.png"), dir, std::string()}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(decoder.decode_file(p));
        EXPECT_FALSE(decoder.decode_file_fit(p, 64, 64));
    }
}

// A width × height picture in the same four quadrants, saved as JPEG, PNG or BMP by extension.
bool save_quadrants(const std::string& path, int width, int height) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            const std::uint8_t r = (!bottom && !right) || (bottom && right) ? 255 : 0;
            const std::uint8_t g = right ? 255 : 0;
            const std::uint8_t b = bottom ? 255 : 0;
            px.insert(px.end(), {r, g, b, 255});
        }
    }
    if (path.ends_with(".png")) return PngFile::write(*Image::make(width, height, px), path);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = path.ends_with(".jpg") ? IMG_SaveJPG(s, path.c_str(), 95) == 0 : SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

TEST_F(SdlImageDecoderTest, ReducedDecodesFitTheBoxAndKeepThePicture) {
    struct Case {
        const char* name;
        int width, height;
        int box_w, box_h;
        int want_w, want_h;
        int tolerance;
    };
    const Case cases[] = {
        // JPEG: decoded at a quarter, then averaged down to the box.
        {"photo.jpg", 800, 600, 100, 100, 100, 75, 14},
        {"photo_big_box.jpg", 800, 600, 1000, 1000, 800, 600, 14},  // never enlarged
        {"portrait.jpg", 600, 800, 0, 200, 150, 200, 14},           // one side left free
        {"wide.png", 64, 32, 16, 16, 16, 8, 1},
        {"tall.bmp", 30, 90, 40, 40, 13, 39, 1},  // 1:3 kept exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(save_quadrants(path(c.name), c.width, c.height));
        const ImageRef image = decoder.decode_file_fit(path(c.name), c.box_w, c.box_h);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.want_w);
        EXPECT_EQ(image->height, c.want_h);
        ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(c.want_w * c.want_h * 4));
        // Each quadrant's centre keeps its colour, upright and unmirrored.
        for (int qy = 0; qy < 2; ++qy) {
            for (int qx = 0; qx < 2; ++qx) {
                const int x = qx * image->width / 2 + image->width / 4;
                const int y = qy * image->height / 2 + image->height / 4;
                const std::uint8_t* p = &image->rgba[static_cast<std::size_t>((y * image->width + x) * 4)];
                const bool right = qx == 1;
                const bool bottom = qy == 1;
                EXPECT_NEAR(p[0], (!bottom && !right) || (bottom && right) ? 255 : 0, c.tolerance) << qx << qy;
                EXPECT_NEAR(p[1], right ? 255 : 0, c.tolerance) << qx << qy;
                EXPECT_NEAR(p[2], bottom ? 255 : 0, c.tolerance) << qx << qy;
                EXPECT_EQ(p[3], 255);
            }
        }
    }
}

// Several files at once give what one at a time gives, in the order asked, JPEG or not.
TEST_F(SdlImageDecoderTest, SeveralFilesDecodeAsEachAlone) {
    ASSERT_TRUE(save_quadrants(path("a.jpg"), 640, 480));
    ASSERT_TRUE(save_quadrants(path("b.jpg"), 300, 500));
    ASSERT_TRUE(save_quadrants(path("c.png"), 90, 60));
    std::ofstream(path("broken.jpg")) << "not an image";
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i)
        for (const char* name : {"a.jpg", "broken.jpg", "c.png", "b.jpg", "missing.png"}) paths.push_back(path(name));
    paths.push_back(std::string());

    const std::vector<ImageRef> together = decoder.decode_files_fit(paths, 64, 48);
    ASSERT_EQ(together.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const ImageRef alone = decoder.decode_file_fit(paths[i], 64, 48);
        ASSERT_EQ(static_cast<bool>(together[i]), static_cast<bool>(alone));
        if (!alone) continue;
        EXPECT_EQ(together[i]->width, alone->width);
        EXPECT_EQ(together[i]->height, alone->height);
        EXPECT_EQ(together[i]->rgba, alone->rgba);
    }
    EXPECT_TRUE(together[0] && together[2] && together[3]);
}

}  // namespace
}  // namespace engine
