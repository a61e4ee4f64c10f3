#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/driver/driver.h"
#include "tests/apps/ui_tree.h"
#include "tests/support/temp_folder.h"

namespace kelbix {
namespace {

namespace fs = std::filesystem;
using testing::shown_texts;

// A content folder with the default pack and one locked pack, and an empty player folder.
class ContentScreensDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root.empty());
        for (const char* file : {"default/a.png", "default/b.png", "ocean/c.png"}) {
            const fs::path p = fs::path(root) / "content/image_packs" / file;
            fs::create_directories(p.parent_path());
            std::ofstream(p) << "not really a picture";
        }
        fs::create_directories(root + "/user");
    }

    DriverOptions options() const {
        DriverOptions o;
        o.content_dir = root + "/content";
        o.user_dir = root + "/user";
        return o;
    }

    testing::TempFolder folder{"kelbix-screens-driver"};
    const std::string root = folder.path();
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
    after[4] = "Ocean\n1 images \u2022 $0.99 \u2022 Active";
    after[5] = "Deactivate";
    EXPECT_EQ(shown_texts(d, "ContentMenu"), after);
    EXPECT_EQ(d.execute("click Unlock $0.99")["ok"], false);

    ASSERT_EQ(d.execute("click Gallery")["ok"], true);
    d.execute("advance 0.1");
    const std::vector<std::string> gallery = shown_texts(d, "ContentMenu");
    ASSERT_GE(gallery.size(), 7u);
    EXPECT_EQ(gallery[0], "Gallery");
    EXPECT_EQ(gallery[2], "Saved 0 / 3 slots \u2022 Discovered 0 images");
    EXPECT_EQ(std::vector<std::string>(gallery.begin() + 3, gallery.begin() + 6),
              (std::vector<std::string>{"+1 $0.99", "+10 $4.99", "Unlimited $9.99"}));
    EXPECT_EQ(gallery[6], "No saved images yet. Clear a level, then tap Save Image on the completion screen.");

    ASSERT_EQ(d.execute("click Unlimited $9.99")["ok"], true);
    d.execute("advance 0.1");
    EXPECT_EQ(shown_texts(d, "ContentMenu")[2], "Saved 0 / 9999 slots \u2022 Discovered 0 images");

    ASSERT_EQ(d.execute("click Close")["ok"], true);
    EXPECT_TRUE(shown_texts(d, "ContentMenu").empty());
    EXPECT_EQ(d.execute("click Close")["ok"], false);
}

}  // namespace
}  // namespace kelbix
