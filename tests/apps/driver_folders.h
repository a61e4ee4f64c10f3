#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "apps/driver/driver.h"
#include "tests/support/temp_folder.h"

namespace kelbix::testing {

// A driver run with folders of its own, in a fresh temporary folder: a content folder that the
// test fills below content/image_packs, and an empty player folder.
class DriverFolderTest : public ::testing::Test {
protected:
    explicit DriverFolderTest(const std::string& prefix) : folder(prefix) {
        if (!root.empty()) std::filesystem::create_directories(root + "/user");
    }

    // The path of a file below content/image_packs, its folders made.
    std::string pack_file(const std::string& relative) const {
        const std::filesystem::path p = std::filesystem::path(root) / "content/image_packs" / relative;
        std::filesystem::create_directories(p.parent_path());
        return p.string();
    }
    // A file that the pack scan lists as a picture but that no decoder reads.
    void write_picture_stub(const std::string& relative) const {
        std::ofstream(pack_file(relative)) << "not really a picture";
    }

    DriverOptions options() const {
        DriverOptions o;
        o.content_dir = root + "/content";
        o.user_dir = root + "/user";
        return o;
    }

    TempFolder folder;
    const std::string root = folder.path();
};

}  // namespace kelbix::testing
