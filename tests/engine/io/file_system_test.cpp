/*
 * Runs FileSystem on a real temporary folder and checks both what the calls return and what is
 * left on disk. Failures are expected as plain values: false, an empty list, an empty optional or
 * a null handle. Two tests build a second FileSystem with a change hook and use the fixture's own
 * one, which has none, to prepare files and look at results without setting the hook off.
 */
#include "engine/io/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    // Must stay declared before `dir`, which is initialised from it; members are set up in order
    // of declaration.
    kelbix::testing::TempFolder folder{"kelbix-fs"};
    const std::string dir = folder.path();
    engine::FileSystem files;
};

// The second text is shorter, so any rest of the first would show. The single entry in the listing
// proves that no temporary file stays behind.
TEST_F(FileSystemTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    const std::string path = engine::join_path(dir, "a.cfg");
    ASSERT_TRUE(files.write_atomic(path, std::string("first, longer text")));
    ASSERT_TRUE(files.write_atomic(path, std::string("second")));
    EXPECT_EQ(files.read_text(path).value_or("?"), "second");
    const auto entries = files.list_folder(dir);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.cfg");
}

TEST_F(FileSystemTest, OwnerOnlyModeHoldsDespiteUmask) {
    const std::string path = engine::join_path(dir, "secret.json");
    ASSERT_TRUE(files.write_atomic(path, std::string("{}"), 0600));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also holds the file type; the mask leaves the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Bytes order upper case before lower case: 'B' is 66, 'a' 97 and 'b' 98. The folder is sorted
// among the files, and its child "c" is not listed.
TEST_F(FileSystemTest, ListingIsSortedByBytesAndTellsFolders) {
    ASSERT_TRUE(files.make_folders(dir + "/b/c"));
    ASSERT_TRUE(files.write_atomic(dir + "/B.png", std::string("x")));
    ASSERT_TRUE(files.write_atomic(dir + "/a.png", std::string("x")));
    const auto entries = files.list_folder(dir);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "B.png");
    EXPECT_EQ(entries[1].name, "a.png");
    EXPECT_EQ(entries[2].name, "b");
    EXPECT_TRUE(entries[2].is_folder);
    EXPECT_FALSE(entries[0].is_folder);
}

TEST_F(FileSystemTest, FailuresComeBackAsValues) {
    EXPECT_FALSE(files.read_text(dir + "/missing").has_value());
    EXPECT_TRUE(files.list_folder(dir + "/missing").empty());
    // Parent folders are not created by a write; make_folders has to come first.
    EXPECT_FALSE(files.write_atomic(dir + "/no/such/folder/x", std::string("x")));
    EXPECT_EQ(engine::join_path("a/", "b"), "a/b");
    EXPECT_EQ(engine::join_path("a", "b"), "a/b");
}

// Pictures named by a progress file may be anything; only plain files may be opened, and a FIFO
// must never be waited on.
TEST_F(FileSystemTest, OnlyRegularFilesOpen) {
    const std::string plain = engine::join_path(dir, "a.png");
    ASSERT_TRUE(files.write_atomic(plain, std::string("bytes")));
    const std::string fifo = engine::join_path(dir, "pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string to_fifo = engine::join_path(dir, "to_pipe.png");
    const std::string to_plain = engine::join_path(dir, "to_a.png");
    ASSERT_EQ(::symlink(fifo.c_str(), to_fifo.c_str()), 0);
    ASSERT_EQ(::symlink(plain.c_str(), to_plain.c_str()), 0);
    // A link is judged by what it points to, so one to a plain file opens and one to a FIFO does
    // not. /dev/zero can be read without end, but is a device.
    const struct {
        std::string path;
        bool regular;
    } cases[] = {
        {plain, true}, {to_plain, true}, {fifo, false}, {to_fifo, false},
        {dir, false},  {"/dev/zero", false}, {dir + "/missing.png", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files.is_regular_file(c.path), c.regular);
        // An ordinary open of a FIFO for reading blocks until a writer comes, and none comes here,
        // so waiting would hang the test.
        const engine::FileHandle file = engine::open_regular_file(c.path);
        ASSERT_EQ(file != nullptr, c.regular);
        if (!file) continue;
        // One byte more than is read, and zeroed, so the text ends properly for the string
        // comparison.
        char text[6] = {};
        EXPECT_EQ(std::fread(text, 1, 5, file.get()), 5u);
        EXPECT_STREQ(text, "bytes");
    }
}

// A folder moves whole, in one step; it never lands on a folder that holds something.
TEST_F(FileSystemTest, RenameMovesFilesAndFoldersButNeverOverAFullFolder) {
    // Counts hook calls: of the five renames through `synced` only two succeed, the folder and the
    // single file.
    int changes = 0;
    const engine::FileSystem synced([&] { ++changes; });
    ASSERT_TRUE(files.make_folders(dir + "/.staging/sub"));
    ASSERT_TRUE(files.write_atomic(dir + "/.staging/sub/a.png", std::string("a")));
    ASSERT_TRUE(synced.rename(dir + "/.staging", dir + "/pack"));
    EXPECT_EQ(files.read_text(dir + "/pack/sub/a.png").value_or(""), "a");
    EXPECT_FALSE(files.exists(dir + "/.staging"));

    ASSERT_TRUE(files.make_folders(dir + "/other"));
    ASSERT_TRUE(files.write_atomic(dir + "/other/b.png", std::string("b")));
    // Both folders hold something, so the move must fail and leave the target's content as it was.
    EXPECT_FALSE(synced.rename(dir + "/other", dir + "/pack")) << "the pack there is not replaced";
    EXPECT_EQ(files.read_text(dir + "/pack/sub/a.png").value_or(""), "a");
    EXPECT_FALSE(synced.rename(dir + "/missing", dir + "/elsewhere"));
    EXPECT_FALSE(synced.rename("", dir + "/elsewhere"));

    ASSERT_TRUE(synced.rename(dir + "/other/b.png", dir + "/c.png"));
    EXPECT_EQ(files.read_text(dir + "/c.png").value_or(""), "b");
    EXPECT_EQ(changes, 2) << "only the moves that happened";
}

// The browser build syncs its storage from this hook: it must see each change in place, and
// only changes that happened.
TEST_F(FileSystemTest, ChangeHookRunsAfterEachCompletedWriteAndRemoval) {
    const std::string path = engine::join_path(dir, "progress.cfg");
    std::vector<std::string> seen;
    // Records what the file holds at the moment of the call, so a hook run before the change is in
    // place would note the older content.
    const engine::FileSystem synced([&] { seen.push_back(files.read_text(path).value_or("<none>")); });
    ASSERT_TRUE(synced.write_atomic(path, std::string("level=2")));
    EXPECT_FALSE(synced.write_atomic(engine::join_path(dir, "missing/x.cfg"), std::string("lost")));
    ASSERT_TRUE(synced.write_atomic(path, std::string("level=3")));
    ASSERT_TRUE(synced.remove(path));
    EXPECT_FALSE(synced.remove(path));
    // Five calls but three entries: the write into a missing folder and the second removal changed
    // nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"level=2", "level=3", "<none>"}));
}

}  // namespace
