/*
 * Tests the pack and gallery screens, the legibility of the HUD and the layout at several view
 * shapes, all through driver commands. The click tests compare the texts a menu shows. The
 * legibility tests take rectangles from the "ui" command and look up the same places in a
 * screenshot, so both must describe the same moment, with no time advanced in between. The
 * contrast measure is the WCAG ratio, and 4.5 is that standard's minimum for normal text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "apps/driver/driver.h"
#include "engine/render/png_file.h"
#include "tests/apps/driver_folders.h"
#include "tests/engine/render/offscreen_support.h"
#include "tests/apps/ui_tree.h"

namespace kelbix {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using testing::find_ui_node;
using testing::shown_texts;

// A content folder with the default pack and one locked pack, and an empty player folder.
class ContentScreensDriver : public testing::DriverFolderTest {
protected:
    ContentScreensDriver() : DriverFolderTest("kelbix-screens-driver") {}
    // Two pictures in one folder and one in the other give the "2 images" and "1 images" that the
    // pack list is expected to show.
    void SetUp() override {
        ASSERT_FALSE(root.empty());
        for (const char* file : {"default/a.png", "default/b.png", "ocean/c.png"}) write_picture_stub(file);
    }
};

TEST_F(ContentScreensDriver, PacksAndGalleryThroughClicks) {
    Driver d(options());
    ASSERT_TRUE(d.setup_error().empty()) << d.setup_error();
    EXPECT_TRUE(shown_texts(d, "ContentMenu").empty());

    ASSERT_EQ(d.execute("click Packs")["ok"], true);
    const std::vector<std::string> packs = {
        "Image Packs",
        "Active packs decide which images appear behind levels. Bundled starter packs work offline. Log in to "
        "Quarrow to sync owned store packs across apps.",
        "Default Pack\n2 images \u2022 Free \u2022 Active",
        "Deactivate",
        "Ocean\n1 images \u2022 $0.99 \u2022 Locked",
        "Unlock $0.99",
        "Close",
    };
    EXPECT_EQ(shown_texts(d, "ContentMenu"), packs);

    // The last active pack stays active.
    ASSERT_EQ(d.execute("click Deactivate")["ok"], true);
    EXPECT_EQ(d.execute("state")["message"], "Keep at least one pack active.");
    EXPECT_EQ(shown_texts(d, "ContentMenu"), packs);

    ASSERT_EQ(d.execute("click Unlock $0.99")["ok"], true);
    EXPECT_EQ(d.execute("state")["message"], "Unlocked Ocean.");
    d.execute("advance 0.1");
    std::vector<std::string> after = packs;
    // Unlocking also activates the pack, so its caption goes from locked straight to active and
    // its button now offers to deactivate it.
    after[4] = "Ocean\n1 images \u2022 $0.99 \u2022 Active";
    after[5] = "Deactivate";
    EXPECT_EQ(shown_texts(d, "ContentMenu"), after);
    // A click on a text that no button shows answers with ok false, which here proves that the
    // unlock button is gone.
    EXPECT_EQ(d.execute("click Unlock $0.99")["ok"], false);

    ASSERT_EQ(d.execute("click Gallery")["ok"], true);
    d.execute("advance 0.1");
    const std::vector<std::string> gallery = shown_texts(d, "ContentMenu");
    // Ends the test on a short list, since the checks below read up to position 6.
    ASSERT_GE(gallery.size(), 7u);
    EXPECT_EQ(gallery[0], "Gallery");
    EXPECT_EQ(gallery[2], "Saved 0 / 3 slots \u2022 Discovered 0 images");
    EXPECT_EQ(std::vector<std::string>(gallery.begin() + 3, gallery.begin() + 6),
              (std::vector<std::string>{"+1 $0.99", "+10 $4.99", "Unlimited $9.99"}));
    EXPECT_EQ(gallery[6], "No saved images yet. Clear a level, then tap Save Image on the completion screen.");

    ASSERT_EQ(d.execute("click Unlimited $9.99")["ok"], true);
    d.execute("advance 0.1");
    // The unlimited purchase is shown as a count of 9999 slots, not as a word.
    EXPECT_EQ(shown_texts(d, "ContentMenu")[2], "Saved 0 / 9999 slots \u2022 Discovered 0 images");

    ASSERT_EQ(d.execute("click Close")["ok"], true);
    EXPECT_TRUE(shown_texts(d, "ContentMenu").empty());
    EXPECT_EQ(d.execute("click Close")["ok"], false);
}


// --- legibility and layout at every view shape ---

struct Rgb {
    int r, g, b;
    // Needed only so that the colour can be a map key. It compares red, then green, then blue, and
    // says nothing about which colour is brighter.
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

// Each sRGB channel is made linear before weighting, because the stored values are not
// proportional to light. The weights add up to 1, so black gives 0 and white gives 1.
double relative_luminance(Rgb c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// The brighter colour always goes on top, so the order of the arguments does not matter. Equal
// colours give 1, and black against white gives 1.05 / 0.05 = 21.
double contrast(Rgb a, Rgb b) {
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The driver reports a rectangle as x, y, width and height, in that order.
engine::Rect rect_of(const ordered_json& node) {
    const auto& r = node["rect"];
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

// What is behind a line of text is the colour most of the pixels around its middle have; the
// text's own strongest pixel is the one that stands out most from it.
double text_contrast(const engine::Image& img, const engine::Rect& line) {
    const int cx = static_cast<int>(line.x + line.w * 0.5f);
    const int half = static_cast<int>(std::min(line.w * 0.2f, 80.0f));
    // Only the middle of the height is read. A line at y 100 with height 20 is sampled from row
    // 106 to row 114, which leaves out what borders it above and below.
    const int y0 = static_cast<int>(line.y + line.h * 0.3f);
    const int y1 = static_cast<int>(line.y + line.h * 0.7f);
    std::map<Rgb, int> counts;
    std::vector<Rgb> seen;
    // The bounds are held inside the image, so a line partly outside the view is judged by the
    // pixels that exist.
    for (int y = std::max(0, y0); y <= std::min(img.height - 1, y1); ++y)
        for (int x = std::max(0, cx - half); x <= std::min(img.width - 1, cx + half); ++x) {
            // Pixels lie row by row with four bytes each. The fourth, alpha, is not used.
            const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                                               static_cast<std::size_t>(x)) * 4];
            const Rgb c{p[0], p[1], p[2]};
            ++counts[c];
            seen.push_back(c);
        }
    // A real ratio is never below 1, so 0 makes a line with no pixels in the image fail the check
    // instead of passing unnoticed.
    if (seen.empty()) return 0.0;
    // This holds as long as no single text colour covers more of the sample than the background
    // does. Smoothed glyph edges spread over many colours and count little towards any one of
    // them.
    const Rgb behind =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    double best = 1.0;
    for (const Rgb& c : seen) best = std::max(best, contrast(c, behind));
    return best;
}

// A content folder whose one pack holds a black and a white picture: the darkest and the
// lightest a level can have behind its lines.
class HudLegibility : public testing::DriverFolderTest {
protected:
    HudLegibility() : DriverFolderTest("kelbix-hud-legibility") {}
    // Runs once, before the first test of the suite creates a driver, because SDL reads the
    // variable when its video part starts. The final 0 leaves a value already set in the
    // environment as it is.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::keep_gl_driver_loaded();
    }

    void SetUp() override {
        ASSERT_FALSE(root.empty());
        for (auto [name, value] : {std::pair{"black.png", 0}, {"white.png", 255}}) {
            std::vector<std::uint8_t> rgba(64 * 64 * 4, static_cast<std::uint8_t>(value));
            ASSERT_TRUE(engine::PngFile::write(*engine::Image::make(64, 64, std::move(rgba)),
                                               pack_file(std::string("default/") + name)));
        }
    }

    // Hides the base version and builds on it: the folders stay the same, while rendering is
    // turned on because the screenshots need real pixels.
    DriverOptions options(int width, int height) const {
        DriverOptions o = DriverFolderTest::options();
        o.render = true;
        o.width = width;
        o.height = height;
        return o;
    }
};

TEST_F(HudLegibility, EveryLineKeepsItsContrastOverTheDarkestAndTheLightestPicture) {
    const struct {
        int width, height;
    } sizes[] = {{540, 960}, {1920, 1080}};
    for (const auto& size : sizes) {
        Driver d(options(size.width, size.height));
        ASSERT_TRUE(d.setup_error().empty()) << d.setup_error();
        for (const char* picture : {"black.png", "white.png"}) {
            // Levels take the pack's pictures in turn; find the one showing this picture.
            bool found = false;
            // The loop ends as soon as the picture matches, so the level left running is the one
            // that shows it. With two pictures taken in turn, two levels are enough to meet both.
            for (int level = 1; level <= 2 && !found; ++level) {
                d.execute("start " + std::to_string(level) + " force");
                const std::string shown = d.execute("state")["current_level_image_path"];
                found = shown.ends_with(picture);
            }
            // Without this the contrast could be measured over the other picture and still pass.
            ASSERT_TRUE(found) << picture;
            d.execute("advance 0.2");  // the level's notice is fully shown
            const std::string shot = root + "/shot.png";
            ASSERT_EQ(d.execute("screenshot " + shot)["ok"], true);
            const auto img = engine::PngFile::read(shot);
            ASSERT_TRUE(img);
            // Read right after the screenshot with no time advanced, so the rectangles fit the
            // pixels in the image.
            const ordered_json ui = d.execute("ui")["ui"];
            for (const char* line : {"Title", "Money", "Progress", "Helper", "Message"}) {
                const ordered_json* node = find_ui_node(ui, line);
                ASSERT_NE(node, nullptr) << line;
                EXPECT_GE(text_contrast(*img, rect_of(*node)), 4.5)
                    << line << " over " << picture << " at " << size.width << "x" << size.height;
            }
        }
    }
}

// The notice is drawn over the open screen, above its Close button, and the screen is opaque:
// nothing of the HUD under it shows through.
TEST_F(HudLegibility, ANoticeShowsOverAnOpenScreen) {
    // The size is fixed because the pixel lookups at the end use 540 as the row length and 270 as
    // the middle column.
    Driver d(options(540, 960));
    ASSERT_TRUE(d.setup_error().empty()) << d.setup_error();
    ASSERT_EQ(d.execute("click Packs")["ok"], true);
    d.execute("advance 3");  // the start-up notice is gone
    // The only pack cannot be deactivated, so this click raises a notice while the screen stays
    // open.
    ASSERT_EQ(d.execute("click Deactivate")["ok"], true);
    ASSERT_EQ(d.execute("state")["message"], "Keep at least one pack active.");
    d.execute("advance 0.2");
    const std::string shot = root + "/shot.png";
    ASSERT_EQ(d.execute("screenshot " + shot)["ok"], true);
    const auto img = engine::PngFile::read(shot);
    ASSERT_TRUE(img);
    const ordered_json ui = d.execute("ui")["ui"];
    const ordered_json* menu = find_ui_node(ui, "ContentMenu");
    const ordered_json* message = find_ui_node(ui, "Message");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(message, nullptr);
    const engine::Rect m = rect_of(*menu);
    const engine::Rect line = rect_of(*message);
    // The notice has to lie within the menu's height, otherwise it would not be drawn over the
    // screen at all.
    EXPECT_GE(line.y, m.y);
    EXPECT_LE(line.y + line.h, m.y + m.h);
    EXPECT_GE(text_contrast(*img, line), 4.5);
    // The Close button lies below the notice, uncovered.
    const ordered_json* column = &(*menu)["children"][0];
    // The last child of the menu's column is taken to be the Close button, and the next check
    // confirms it by its text.
    const engine::Rect close = rect_of(column->at("children").back());
    EXPECT_EQ(column->at("children").back()["text"], "Close");
    EXPECT_LE(line.y + line.h, close.y);

    // Where the menu lies over the box row, the screenshot shows the menu's own fill only.
    const ordered_json* box = find_ui_node(ui, "Box0");
    ASSERT_NE(box, nullptr);
    const engine::Rect b = rect_of(*box);
    // A row 40 pixels below the menu's top edge. The next check makes sure it is above the lower
    // edge of the box, since a row below the box could not show anything of it.
    const int y = static_cast<int>(m.y + 40.0f);
    ASSERT_LT(y, static_cast<int>(b.y + b.h));
    // One pixel is taken 4 pixels inside the box's left edge and one at the middle of the view. A
    // box showing through would make them differ; a difference of up to 2 in a channel is allowed.
    const std::uint8_t* left = &img->rgba[(static_cast<std::size_t>(y) * 540 + static_cast<std::size_t>(b.x + 4)) * 4];
    const std::uint8_t* mid = &img->rgba[(static_cast<std::size_t>(y) * 540 + 270) * 4];
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(left[c], mid[c], 2) << "channel " << c;
}

// Rows laid out for the portrait layout keep their width on every view: wide views centre them
// instead of stretching the boxes. What `ui` reports is where the buttons really are.
TEST_F(ContentScreensDriver, RectanglesHoldAndRowsKeepTheirWidthAtEveryViewShape) {
    // The sizes marked by_resize keep the driver of the entry before, so 2400x1080 and 720x720 are
    // both reached by resizing the run started at 1920x1080. The first entry must therefore not be
    // marked, as there is no driver yet.
    const struct {
        int width, height;
        bool by_resize;
    } sizes[] = {{540, 960, false}, {1080, 2340, false}, {1920, 1080, false}, {2400, 1080, true}, {720, 720, true}};
    std::unique_ptr<Driver> driver;
    // The box width of the first size, in layout units; 0 means not measured yet. The portrait
    // size has to stay first, because all the others are held against it.
    float portrait_box = 0.0f;
    for (const auto& size : sizes) {
        if (size.by_resize) {
            ASSERT_EQ(driver->execute("resize " + std::to_string(size.width) + " " + std::to_string(size.height))["ok"],
                      true);
        } else {
            DriverOptions o = options();
            o.width = size.width;
            o.height = size.height;
            driver = std::make_unique<Driver>(o);
            ASSERT_TRUE(driver->setup_error().empty()) << driver->setup_error();
        }
        Driver& d = *driver;
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        const ordered_json ui = d.execute("ui")["ui"];
        const float view_w = static_cast<float>(size.width);
        // The layout is designed for 540x960 and scaled by the tighter side: 1080x2340 gives
        // min(2, 2.44) = 2, and 1920x1080 gives min(3.56, 1.125) = 1.125.
        const float scale = std::min(view_w / 540.0f, static_cast<float>(size.height) / 960.0f);
        const ordered_json* row = find_ui_node(ui, "BoxRow");
        const ordered_json* bar = find_ui_node(ui, "BottomRow");
        ASSERT_NE(row, nullptr);
        ASSERT_NE(bar, nullptr);
        const engine::Rect r = rect_of(*row);
        const engine::Rect b = rect_of(*bar);
        // Centred, inside the view, box row at the top and bottom bar at the foot.
        EXPECT_NEAR(r.x + r.w * 0.5f, view_w * 0.5f, 1.0f) << where;
        EXPECT_NEAR(b.x + b.w * 0.5f, view_w * 0.5f, 1.0f) << where;
        EXPECT_GE(r.x, 0.0f) << where;
        EXPECT_LE(b.y + b.h, static_cast<float>(size.height)) << where;
        EXPECT_LT(r.y + r.h, b.y) << where;
        // Dividing by the scale brings pixels back to layout units, which makes widths from
        // different views comparable.
        const float box = rect_of((*row)["children"][0]).w / scale;
        if (portrait_box == 0.0f) portrait_box = box;
        // An upper limit only: a box may come out narrower than in portrait, but it may not be
        // stretched. Half a unit is allowed for rounding.
        EXPECT_LE(box, portrait_box + 0.5f) << where;

        // A press at the reported centre of "Packs" opens the menu; "Close" at its centre shuts it.
        for (const char* button : {"Packs", "Close"}) {
            // Read again for each button, because pressing "Packs" changes what is on screen. The
            // pointers collected below lead into this tree, so it has to outlive them.
            const ordered_json tree = d.execute("ui")["ui"];
            const ordered_json* found = nullptr;
            std::vector<const ordered_json*> stack{&tree};
            while (!stack.empty() && !found) {
                const ordered_json* n = stack.back();
                stack.pop_back();
                // Both type and text must match, so a label that happens to carry the same words
                // is passed over.
                if (n->value("type", "") == "Button" && n->value("text", "") == button) found = n;
                if (n->contains("children"))
                    for (const auto& c : (*n)["children"]) stack.push_back(&c);
            }
            // The centre is taken from this node, so a missing button has to end the test here.
            ASSERT_NE(found, nullptr) << button << " " << where;
            const glm::vec2 c = rect_of(*found).center();
            const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
            d.execute("press " + at);
            d.execute("release " + at);
            d.execute("advance 0.05");
            // After "Packs" the menu must have texts, after "Close" none. Ending on "Close" also
            // matters for the resized runs, which go on in the same session and need the menu
            // shut.
            EXPECT_EQ(shown_texts(d, "ContentMenu").empty(), std::string(button) == "Close") << button << " " << where;
        }
    }
}

}  // namespace
}  // namespace kelbix
