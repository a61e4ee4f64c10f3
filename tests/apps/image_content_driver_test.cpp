// The driver's view of the image content, with the content folder given relative to the
// current folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/driver/driver.h"
#include "engine/render/png_file.h"
#include "tests/support/temp_folder.h"

namespace kelbix {
namespace {

namespace fs = std::filesystem;

// Makes two packs, one with a picture and one empty, moves into their parent folder and checks
// that `state` reports paths in the relative form the driver was given, not as absolute ones.
TEST(ImageContentDriver, StateListsPacksAndGalleryWithARelativeContentFolder) {
    const testing::TempFolder folder("kelbix-driver-images");
    ASSERT_FALSE(folder.path().empty());
    const fs::path root = folder.path();
    fs::create_directories(root / "c/image_packs/default");
    fs::create_directories(root / "c/image_packs/Mega Space");
    // Two pixels of four channels make the 8 bytes, all 255. The width of 2 is what identifies
    // this picture in the last check.
    ASSERT_TRUE(engine::PngFile::write(*engine::Image::make(2, 1, std::vector<std::uint8_t>(8, 255)),
                                       (root / "c/image_packs/default/a.png").string()));
    const fs::path previous = fs::current_path();
    // "c" is resolved against the current folder, so the move comes before the driver is built,
    // and the inner block destroys the driver before the move back.
    fs::current_path(root);
    {
        DriverOptions o;
        o.content_dir = "c";
        o.user_dir = (root / "u").string();
        Driver d(o);
        const auto s = d.execute("state");
        EXPECT_EQ(s["current_level_image_path"], "c/image_packs/default/a.png");
        EXPECT_EQ(s["background_image_paths"], nlohmann::ordered_json::array({"c/image_packs/default/a.png"}));
        ASSERT_EQ(s["image_packs"].size(), 2u);
        const auto& mega = s["image_packs"][1];
        // The id is the folder name in lower case with the space turned into an underscore, while
        // title and folder keep the name unchanged.
        EXPECT_EQ(mega["id"], "mega_space");
        EXPECT_EQ(mega["title"], "Mega Space");
        EXPECT_EQ(mega["folder"], "c/image_packs/Mega Space");
        EXPECT_EQ(mega["price_label"], "$4.99");
        EXPECT_EQ(mega["unlocked"], false);
        EXPECT_EQ(mega["active"], false);
        // A pack without pictures is still listed, with an empty list of paths.
        EXPECT_TRUE(mega["image_paths"].empty());
        EXPECT_TRUE(s["saved_unlocked_pack_ids"].empty());
        EXPECT_TRUE(s["saved_active_pack_ids"].empty());
        EXPECT_TRUE(s["discovered_image_paths"].empty());
        EXPECT_TRUE(s["saved_gallery_paths"].empty());
        EXPECT_EQ(s["gallery_slots"], 3);
        // The relative path decodes: the plane shows the picture, not the fallback colour.
        ASSERT_TRUE(d.main().background_material);
        ASSERT_TRUE(d.main().background_material->texture);
        EXPECT_EQ(d.main().background_material->texture->width, 2);
    }
    fs::current_path(previous);
}

}  // namespace
}  // namespace kelbix
