// The progress file's pack lists after a start-up with and without the 3D world.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "apps/driver/driver.h"
#include "game/progress_file.h"
#include "tests/apps/driver_folders.h"

namespace kelbix {
namespace {

using List = ProgressFile::List;

// Works on the saved file in the driver's user folder, which the test fills before a start-up and
// reads back after it.
class ProgressDriverTest : public testing::DriverFolderTest {
protected:
    ProgressDriverTest() : DriverFolderTest("kelbix-driver-progress") {}

    std::string save_file() const { return root + "/user/kelbix3d_v4_save.cfg"; }
    std::string read_save() const {
        std::ostringstream text;
        // A file that cannot be opened gives an empty string, so the checks on the parsed text
        // fail rather than this read.
        text << std::ifstream(save_file()).rdbuf();
        return text.str();
    }
};

// Starts twice from the same saved text, first without the world and then with it, and compares
// what each run leaves in the file.
TEST_F(ProgressDriverTest, PackListsDoNotDependOnTheWorld) {
    write_picture_stub("default/a.png");
    write_picture_stub("classic_space/b.png");
    write_picture_stub("mega_pack/c.png");
    // "default" is unlocked but not active, "classic_space" is both, and "mega_pack" is in neither
    // list, so it must come up locked.
    const std::string saved =
        "[progress]\n\nlevel=3\n\n[content]\n\nunlocked_pack_ids=[\"default\", \"classic_space\"]\n"
        "active_pack_ids=[\"classic_space\"]\n";
    std::string written[2];
    for (const bool no_display : {true, false}) {
        SCOPED_TRACE(no_display ? "--no-display" : "with the world");
        // Written again for each run so that the second does not start from the first one's
        // output. The temporary stream closes at the end of this statement, before the driver
        // opens the file.
        std::ofstream(save_file(), std::ios::trunc) << saved;
        DriverOptions o = options();
        o.no_display = no_display;
        {
            Driver d(o);
            const auto state = d.execute("state");
            ASSERT_EQ(state["image_packs"].size(), 3u);
            EXPECT_EQ(state["image_packs"][1]["id"], "classic_space");
            EXPECT_EQ(state["image_packs"][1]["unlocked"], true);
            EXPECT_EQ(state["image_packs"][1]["active"], true);
            EXPECT_EQ(state["image_packs"][2]["unlocked"], false);
        }
        // The driver has been destroyed by now, so whatever it writes up to its end is included.
        const std::string text = read_save();
        const auto doc = ProgressFile::parse(text);
        ASSERT_TRUE(doc.has_value()) << text;
        ASSERT_NE(doc->get("content", "unlocked_pack_ids"), nullptr) << text;
        EXPECT_EQ(*doc->get("content", "unlocked_pack_ids"),
                  ProgressFile::Value(List{std::string("default"), std::string("classic_space")}));
        EXPECT_EQ(*doc->get("content", "active_pack_ids"), ProgressFile::Value(List{std::string("classic_space")}));
        written[no_display ? 0 : 1] = text;
    }
    // Compares the full text, so a difference in any other section or in the order of entries
    // fails too.
    EXPECT_EQ(written[0], written[1]);
}

}  // namespace
}  // namespace kelbix
