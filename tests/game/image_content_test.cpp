// The image pack registry and the gallery, driven without a display over small folders made
// for each test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/file_system.h"
#include "engine/render/png_file.h"
#include "engine/render/sdl_image_decoder.h"
#include "engine/ui/button.h"
#include "game/core/image_pack_manager.h"
#include "game/main.h"
#include "tests/support/temp_folder.h"

namespace kelbix::testing {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// Builds a controller over a temporary folder holding both places packs come from: the packaged
// content and the player's own folder. Start-up is not run here, so a test that needs packs calls
// the scan itself and can set the saved lists before it.
class ImageContentTest : public ::testing::Test {
protected:
    ImageContentTest() : root(folder.path()), game(platform) {
        content = root + "/content";
        user = root + "/user";
        fs::create_directories(user);
        // The platform is filled in after the game was built from it. This works because the game
        // goes on reading this same object, which the test that takes the file access away relies
        // on too.
        platform.files = &files;
        platform.content_root = content;
        platform.user_dir = user;
    }
    // With an empty root the paths of a test would begin at the top of the file system, so a fatal
    // failure here keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(root.empty()); }

    // Packaged packs lie under the content root and downloaded ones under the player's folder. The
    // scan reads both, and the same pack id may occur in each.
    std::string packaged(const std::string& rel) const { return content + "/image_packs/" + rel; }
    std::string downloaded(const std::string& rel) const { return user + "/server_packs/" + rel; }

    // Creates a file (and its folders); a path ending in "/" makes an empty folder.
    static void make(const std::string& path) {
        // The path must not be empty, since its last character is read without a check.
        if (path.back() == '/') {
            fs::create_directories(path);
            return;
        }
        fs::create_directories(fs::path(path).parent_path());
        // One byte is enough for the scans, which go by file names and never need a real picture.
        std::ofstream(path) << "x";
    }

    // True when the progress file was written since the last call.
    bool wrote_progress() {
        const std::string file = user + "/" + Main::SAVE_FILE_NAME;
        const bool written = fs::exists(file);
        // Removing the file makes the next call report newer writes only. A call whose result is
        // ignored therefore serves as a reset, and removing a file that does not exist is no
        // error.
        fs::remove(file);
        return written;
    }

    std::vector<std::string> pack_ids() const {
        std::vector<std::string> ids;
        for (const auto& pack : game.image_packs) ids.push_back(pack.id);
        return ids;
    }

    const ImagePack& pack(const std::string& id) const {
        const ImagePack* found = game._get_pack(id);
        // An unknown id is reported without ending the test, and an empty pack is returned so that
        // the caller's checks fail instead of reading through null. Look a pack up again after a
        // rescan, because the scan rebuilds the list.
        EXPECT_TRUE(found) << id;
        static const ImagePack none;
        return found ? *found : none;
    }

    TempFolder folder{"kelbix-images"};
    std::string root, content, user;
    engine::FileSystem files;
    Platform platform;
    Main game;
};

// --- Pack ids ---

TEST_F(ImageContentTest, IdRulesCleanTitleAndTellFreePacks) {
    struct Case {
        const char* value;
        const char* id;
        const char* title;
        bool free;
    };
    // The id is trimmed, put in lower case and given underscores for spaces; then the one
    // underscore right after a leading "starter" becomes a hyphen. So "starter__x" turns into
    // "starter-_x", and its title drops the empty piece. The free test is strict about the rest:
    // "default" must be the whole id, and "free" needs an underscore after it.
    const Case cases[] = {
        {" Starter_Winter Fun \t", "starter-winter_fun", "Starter Winter Fun", true},
        {"\nSTARTER_x\x7f", "starter-x", "Starter X", true},
        {"starter__x", "starter-_x", "Starter X", true},
        {"Default ", "default", "Default", true},
        {"defaults", "defaults", "Defaults", false},
        {"Free_Birds", "free_birds", "Free Birds", true},
        {"free-birds", "free-birds", "Free Birds", false},
        {"a--b__c", "a--b__c", "A B C", false},
        {"  ", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Main::_clean_pack_id(c.value), c.id);
        EXPECT_EQ(Main::_title_from_pack_id(c.id), c.title);
        EXPECT_EQ(Main::_is_bundled_free_pack(c.value), c.free);
    }
    // Only the first character of each piece changes.
    EXPECT_EQ(Main::_title_from_pack_id("mcQueen_x"), "McQueen X");

    // Ids are cleaned first and compared afterwards, so " A " and "a" become one entry, as do
    // "Starter_B" and "starter-b". Blank ones are dropped, and the first place of each id decides
    // the order.
    game.saved_unlocked_pack_ids = {" A ", "a", "", "  ", "Starter_B", "starter-b", "c"};
    game.saved_active_pack_ids = {"Ocean Deep", "ocean_deep", "a"};
    game._normalize_saved_pack_ids();
    EXPECT_EQ(game.saved_unlocked_pack_ids, (Paths{"a", "starter-b", "c"}));
    EXPECT_EQ(game.saved_active_pack_ids, (Paths{"ocean_deep", "a"}));
}

// --- Rescan ---

TEST_F(ImageContentTest, PackagedFolderNamesBecomePacks) {
    struct Case {
        const char* folder;
        const char* id;
        const char* title;
        const char* price;
        bool unlocked;
    };
    // The folders hold nothing but a one-byte file, so title, price and free state all have to
    // come from the folder name. Note the pair "free-birds" and "free_birds": one character
    // decides between a price and a free, unlocked pack.
    const Case cases[] = {
        {"Starter_Animals", "starter-animals", "Starter Animals", "Free", true},
        {"Mega Space", "mega_space", "Mega Space", "$4.99", false},
        {"premium_data", "premium_data", "Premium Data", "$4.99", false},
        {"Classic-Cars", "classic-cars", "Classic Cars", "$1.99", false},
        {"heavy", "heavy", "Heavy", "$1.99", false},
        {"free-birds", "free-birds", "Free Birds", "$0.99", false},
        {"free_birds", "free_birds", "Free Birds", "Free", true},
        {"ocean", "ocean", "Ocean", "$0.99", false},
    };
    for (const auto& c : cases) make(packaged(c.folder) + "/x.png");
    // Neither a hidden folder nor a file lying beside the pack folders may become a pack, which
    // the full id list below confirms.
    make(packaged(".hidden_pack/x.png"));
    make(packaged("loose.png"));

    // The order expected below follows the folder names on disk, not the cleaned ids: capitals
    // come before small letters and a hyphen before an underscore, so Starter_Animals stands ahead
    // of free-birds.
    game._scan_background_images();

    // No default folder: the pack is there anyway, first, with no images. The others follow in
    // listing order.
    EXPECT_EQ(pack_ids(), (Paths{"default", "classic-cars", "mega_space", "starter-animals", "free-birds",
                                 "free_birds", "heavy", "ocean", "premium_data"}));
    // The made-up default pack still names the packaged folder it would have come from, though
    // nothing exists there.
    const ImagePack& fallback = pack("default");
    EXPECT_EQ(fallback.title, "Default Pack");
    EXPECT_EQ(fallback.price_label, "Free");
    EXPECT_EQ(fallback.folder, packaged("default"));
    EXPECT_TRUE(fallback.unlocked);
    EXPECT_TRUE(fallback.active);
    EXPECT_TRUE(fallback.image_paths.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const ImagePack& p = pack(c.id);
        EXPECT_EQ(p.title, c.title);
        EXPECT_EQ(p.price_label, c.price);
        EXPECT_EQ(p.folder, packaged(c.folder));
        EXPECT_EQ(p.image_paths, Paths{packaged(c.folder) + "/x.png"});
        EXPECT_EQ(p.unlocked, c.unlocked);
        // On a first start exactly the free packs are active.
        EXPECT_EQ(p.active, c.unlocked);
    }

    // A saved unlock opens a paid pack; the saved active list then decides alone.
    game.saved_unlocked_pack_ids = {"mega_space"};
    // Once this list has an entry, a free pack missing from it is switched off too. It stays
    // unlocked, because the active state and the unlock are kept apart.
    game.saved_active_pack_ids = {"mega_space"};
    game._scan_background_images();
    EXPECT_TRUE(pack("mega_space").unlocked);
    EXPECT_TRUE(pack("mega_space").active);
    EXPECT_TRUE(pack("starter-animals").unlocked);
    EXPECT_FALSE(pack("starter-animals").active);
    EXPECT_FALSE(pack("default").active);
    // A scan reads the saved lists but must not write them back, or merely starting the game would
    // change the player's progress.
    EXPECT_FALSE(wrote_progress());
}

TEST_F(ImageContentTest, FoldersOfOneIdMergeAtTheFirstPlace) {
    // This folder and the next differ only in case, so the test needs a file system that tells
    // them apart. Both names clean to the id "ocean".
    make(packaged("Ocean/b.png"));
    make(packaged("ocean/a.png"));
    make(packaged("reef/r.png"));
    make(downloaded("ocean/c.png"));
    make(downloaded("ocean/a.png"));
    make(downloaded("default/z.png"));
    make(downloaded("owned_pack/o.png"));
    make(downloaded(".partial/p.png"));

    game._scan_background_images();
    EXPECT_EQ(pack_ids(), (Paths{"default", "ocean", "reef", "owned_pack"}));
    const ImagePack& ocean = pack("ocean");
    // Images follow the order in which the folders were merged, sorted by name within each. The
    // two files called a.png both stay, since duplicates are judged by the full path.
    EXPECT_EQ(ocean.image_paths, (Paths{packaged("Ocean/b.png"), packaged("ocean/a.png"),
                                        downloaded("ocean/a.png"), downloaded("ocean/c.png")}));
    EXPECT_EQ(ocean.title, "Ocean");
    // The folder merged last sets the folder and the price label, here the downloaded one. The
    // label "Owned" only says where the pack came from: without a saved unlock the pack is still
    // locked.
    EXPECT_EQ(ocean.folder, downloaded("ocean"));
    EXPECT_EQ(ocean.price_label, "Owned");
    EXPECT_FALSE(ocean.unlocked);
    EXPECT_EQ(pack("owned_pack").price_label, "Owned");
    EXPECT_FALSE(pack("owned_pack").unlocked);
    // A downloaded "default" is not skipped: it joins the default pack.
    const ImagePack& fallback = pack("default");
    // The title now comes from the id, "Default", and not from the made-up pack, "Default Pack".
    // The price stays "Free" although the folder was downloaded.
    EXPECT_EQ(fallback.image_paths, Paths{downloaded("default/z.png")});
    EXPECT_EQ(fallback.folder, downloaded("default"));
    EXPECT_EQ(fallback.title, "Default");
    EXPECT_EQ(fallback.price_label, "Free");

    // A downloaded pack the player owns stays labelled owned, and a merge never locks a pack.
    game.saved_unlocked_pack_ids = {"ocean"};
    game._scan_background_images();
    EXPECT_EQ(pack("ocean").price_label, "Owned");
    EXPECT_TRUE(pack("ocean").unlocked);
    EXPECT_TRUE(pack("ocean").active);
    // A merge with an empty title and folder keeps the old ones, while the price is replaced. The
    // image path is already in the pack, so the count stays at 4, and passing false for unlocked
    // takes nothing away.
    game._add_image_pack("ocean", "", "$0.99", "", false, {packaged("ocean/a.png")});
    EXPECT_TRUE(pack("ocean").unlocked);
    EXPECT_EQ(pack("ocean").price_label, "$0.99");
    EXPECT_EQ(pack("ocean").title, "Ocean");
    EXPECT_EQ(pack("ocean").folder, downloaded("ocean"));
    EXPECT_EQ(pack("ocean").image_paths.size(), 4u);
}

TEST_F(ImageContentTest, CollectingFindsImagesByNameAndCompanion) {
    const std::string dir = packaged("default");
    // Files ending in .import or .remap stand for the image named before that ending. So a.png
    // with its companion counts once, and g.bmp is found through the companion alone. Just one
    // ending is taken off, which leaves e.bmp.import and rules that file out.
    for (const char* file : {"a.png", "a.png.import", "B.JPG", "notes.txt", ".hidden.png", ".thumbs/t.png",
                             "sub/c.webp", "sub/.x/y.png", "d.svg.remap", "e.bmp.import.remap", "noext", "f.Jpeg",
                             "g.bmp.import"})
        make(dir + "/" + file);

    // The game's own scan goes into subfolders but skips hidden names at every depth, so neither
    // .thumbs/t.png nor sub/.x/y.png appears.
    EXPECT_EQ(game._collect_image_paths(dir), (Paths{dir + "/B.JPG", dir + "/a.png", dir + "/d.svg",
                                                     dir + "/f.Jpeg", dir + "/g.bmp", dir + "/sub/c.webp"}));
    // The standalone scan stays in the folder and keeps hidden names.
    EXPECT_EQ(ImagePackManager::collect_image_paths(dir),
              (Paths{dir + "/.hidden.png", dir + "/B.JPG", dir + "/a.png", dir + "/d.svg", dir + "/f.Jpeg",
                     dir + "/g.bmp"}));
    // A folder that does not exist gives an empty list and no error, in both scans.
    EXPECT_TRUE(game._collect_image_paths(dir + "/missing").empty());
    EXPECT_TRUE(ImagePackManager::collect_image_paths(dir + "/missing").empty());

    struct Case {
        const char* path;
        bool image;
    };
    // Only the text after the last dot counts, in any case. That rules out "h.png.txt", a bare
    // "png" without a dot, and "i." with nothing after it.
    const Case kinds[] = {{"a.PNG", true}, {"x/b.jpg", true}, {"c.jpeg", true}, {"d.WebP", true},
                          {"e.bmp", true},  {"f.svg", true},   {"g.gif", false}, {"png", false},
                          {"h.png.txt", false}, {"i.", false}};
    for (const auto& k : kinds) EXPECT_EQ(ImagePackManager::is_image_file(k.path), k.image) << k.path;
}

// --- Background list ---

TEST_F(ImageContentTest, BackgroundListComesFromUnlockedActivePacks) {
    // The second file is made first, so the expected order shows sorting by name and not the order
    // of creation.
    make(packaged("default/d2.png"));
    make(packaged("default/d1.png"));
    make(packaged("starter_x/s.png"));
    make(packaged("ocean/o.png"));
    make(packaged("ocean/d1.png"));
    make(packaged("empty_pack/notes.txt"));

    game._scan_background_images();
    // With nothing saved, the free packs alone supply images. The ocean pack is found but locked,
    // so its two files stay out.
    EXPECT_EQ(game.background_image_paths,
              (Paths{packaged("default/d1.png"), packaged("default/d2.png"), packaged("starter_x/s.png")}));
    EXPECT_EQ(game._current_unlocked_pack_ids(), (Paths{"default", "starter-x"}));
    EXPECT_EQ(game._current_active_pack_ids(), (Paths{"default", "starter-x"}));

    game.saved_unlocked_pack_ids = {"ocean"};
    game.saved_active_pack_ids = {"ocean"};
    game._scan_background_images();
    EXPECT_EQ(game.background_image_paths, (Paths{packaged("ocean/d1.png"), packaged("ocean/o.png")}));
    // The ids come in pack list order and include the free packs, although the saved list names
    // only "ocean".
    EXPECT_EQ(game._current_unlocked_pack_ids(), (Paths{"default", "ocean", "starter-x"}));
    EXPECT_EQ(game._current_active_pack_ids(), Paths{"ocean"});

    // The active packs hold nothing: the default pack stands in, the saved lists stay.
    game.saved_unlocked_pack_ids = {"empty_pack"};
    game.saved_active_pack_ids = {"empty_pack"};
    game._scan_background_images();
    // An empty background list is avoided by switching the default pack on in memory only. It
    // shows up among the active ids next to "empty_pack", but it is neither added to the saved
    // list nor written to the file.
    EXPECT_EQ(game.background_image_paths, (Paths{packaged("default/d1.png"), packaged("default/d2.png")}));
    EXPECT_EQ(game._current_active_pack_ids(), (Paths{"default", "empty_pack"}));
    EXPECT_EQ(game.saved_active_pack_ids, Paths{"empty_pack"});
    EXPECT_FALSE(wrote_progress());
}

TEST_F(ImageContentTest, WithoutAnyImagesTheBackgroundListStaysEmpty) {
    make(packaged("ocean/notes.txt"));
    game._scan_background_images();
    EXPECT_EQ(pack_ids(), (Paths{"default", "ocean"}));
    EXPECT_TRUE(game.background_image_paths.empty());

    // No file access at all: the default pack alone.
    platform.files = nullptr;
    // The ocean pack found a moment ago is gone, which shows that a scan starts from an empty list
    // and does not add to the old one.
    game._scan_background_images();
    EXPECT_EQ(pack_ids(), Paths{"default"});
    EXPECT_TRUE(game.background_image_paths.empty());
}

// --- Unlocking and toggling ---

TEST_F(ImageContentTest, UnlockRoutes) {
    struct Case {
        const char* id;
        const char* token;
        bool unlocked_here;
        const char* message;
    };
    // The route depends on three things: whether the pack is free, whether it was downloaded, and
    // whether there is a sign-in token. A free pack unlocks with or without a token, a packaged
    // one unlocks on the spot only without a token, and a downloaded one without a token is
    // refused.
    const Case cases[] = {
        {"mega_space", "", true, "Unlocked Mega Space."},
        // The store purchase: this fixture has no HTTP client, and signed out it asks for a sign-in.
        {"mega_space", "token", false, "Quarrow client is not ready."},
        {"owned_pack", "", false, "Log in first, or buy packs from the Quarrow store."},
        {"starter-x", "token", true, "Activated Starter X."},
    };
    make(packaged("Mega Space/m.png"));
    make(packaged("starter_x/s.png"));
    make(downloaded("owned_pack/o.png"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " token=" + c.token);
        game.saved_unlocked_pack_ids.clear();
        game.saved_active_pack_ids.clear();
        game.last_message.clear();
        // With both saved lists cleared, the rescan also undoes the unlock of the case before, so
        // the cases do not depend on their order.
        game._scan_background_images();
        game.qw_token = c.token;
        // A free pack is unlocked from the start; a direct call still takes its route.
        ImagePack* p = game._get_pack(c.id);
        ASSERT_TRUE(p);
        // Only starter-x is locked again by hand, since the scan opens it as a free pack. The
        // others keep the state the scan gave them.
        p->unlocked = p->unlocked && std::string(c.id) != "starter-x";
        p->active = false;
        // Called for its side effect: it drops any progress file, so that the check below sees
        // only a write made by the purchase.
        wrote_progress();

        EXPECT_EQ(game._purchase_pack(*p), c.unlocked_here);
        // The pack is fetched again by id, so the checks do not depend on the pointer from before
        // the purchase.
        const ImagePack& after = pack(c.id);
        EXPECT_EQ(after.unlocked, c.unlocked_here);
        EXPECT_EQ(after.active, c.unlocked_here);
        EXPECT_EQ(game.last_message, c.message);
        EXPECT_EQ(wrote_progress(), c.unlocked_here);
        if (c.unlocked_here) {
            EXPECT_DOUBLE_EQ(game.last_message_seconds, 1.4);
            // Only the pack just unlocked is recorded. Other free packs are open by rule and do
            // not appear in the saved lists.
            EXPECT_EQ(game.saved_unlocked_pack_ids, Paths{c.id});
            EXPECT_EQ(game.saved_active_pack_ids, Paths{c.id});
            // std::includes needs both ranges sorted. They are here, because the packs are listed
            // by folder name and "Mega Space" comes before "starter_x".
            EXPECT_TRUE(std::includes(game.background_image_paths.begin(), game.background_image_paths.end(),
                                      after.image_paths.begin(), after.image_paths.end()));
        } else {
            EXPECT_TRUE(game.saved_unlocked_pack_ids.empty());
            EXPECT_TRUE(game.saved_active_pack_ids.empty());
        }
    }
}

TEST_F(ImageContentTest, ActiveStateAfterAnUnlockByTheService) {
    make(packaged("ocean/o.png"));
    make(packaged("free_x/f.png"));
    game._scan_background_images();
    ImagePack& ocean = *game._get_pack("ocean");
    // The unlock is set directly, as if the service had granted it. The calls below then decide
    // only whether the pack is active.
    ocean.unlocked = true;
    game._apply_pack_active_state(ocean, "ocean", false);
    EXPECT_FALSE(ocean.active);  // nothing saved yet: only free packs are active
    ImagePack& free_pack = *game._get_pack("free_x");
    game._apply_pack_active_state(free_pack, "free_x", false);
    EXPECT_TRUE(free_pack.active);
    // With a list that is no longer empty, membership alone decides: ocean is switched on and the
    // free pack, which is not named, goes off.
    game.saved_active_pack_ids = {"ocean"};
    game._apply_pack_active_state(ocean, "ocean", false);
    game._apply_pack_active_state(free_pack, "free_x", false);
    EXPECT_TRUE(ocean.active);
    EXPECT_FALSE(free_pack.active);
    // Working out the active state must not record an unlock as a side effect.
    EXPECT_TRUE(game.saved_unlocked_pack_ids.empty());
}

TEST_F(ImageContentTest, TogglingKeepsOnePackActive) {
    make(packaged("default/d.png"));
    make(packaged("starter_x/s.png"));
    // The trailing slash makes a folder without files. It still becomes a free, active pack, just
    // one with no images to offer.
    make(packaged("starter_empty/"));
    make(packaged("ocean/o.png"));
    game._scan_background_images();

    // Unknown and locked packs: nothing at all.
    game._on_toggle_pack_pressed("nope");
    game._on_toggle_pack_pressed("ocean");
    game._on_toggle_pack_pressed("Starter_X");  // ids are matched exactly
    EXPECT_TRUE(game.last_message.empty());
    EXPECT_FALSE(pack("ocean").active);
    EXPECT_TRUE(pack("starter-x").active);
    EXPECT_FALSE(wrote_progress());

    game._on_toggle_pack_pressed("starter-x");
    EXPECT_FALSE(pack("starter-x").active);
    EXPECT_EQ(game.background_image_paths, Paths{packaged("default/d.png")});
    EXPECT_TRUE(wrote_progress());
    // The toggle changes the pack and writes the file, but leaves this list in memory as it was.
    // The rescan at the end of the test depends on that.
    EXPECT_TRUE(game.saved_active_pack_ids.empty());

    // The default pack is switched off, but the one left active is empty: it comes back.
    game._on_toggle_pack_pressed("default");
    // Only starter-empty was left active and it has no images, so the fallback switched the
    // default pack on again. The toggle still counts as done and writes the file.
    EXPECT_TRUE(pack("default").active);
    EXPECT_EQ(game.background_image_paths, Paths{packaged("default/d.png")});
    EXPECT_TRUE(wrote_progress());

    // Switching this pack off leaves the default pack as the only active one, which sets up the
    // refusal that follows.
    game._on_toggle_pack_pressed("starter-empty");
    EXPECT_FALSE(pack("starter-empty").active);
    EXPECT_TRUE(wrote_progress());
    // The last active pack cannot be switched off. The press is answered with a message, and
    // neither the pack nor the file changes.
    game._on_toggle_pack_pressed("default");
    EXPECT_EQ(game.last_message, "Keep at least one pack active.");
    EXPECT_DOUBLE_EQ(game.last_message_seconds, 1.4);
    EXPECT_TRUE(pack("default").active);
    EXPECT_FALSE(wrote_progress());

    // A rescan rebuilds the states from the saved lists, not from the toggles.
    game.saved_unlocked_pack_ids = {"ocean"};
    game.saved_active_pack_ids = {"ocean", "starter-x"};
    game._scan_background_images();
    // This one is allowed because ocean is still active and has an image.
    game._on_toggle_pack_pressed("starter-x");
    EXPECT_FALSE(pack("starter-x").active);
    game._scan_background_images();
    EXPECT_TRUE(pack("starter-x").active);
}

// --- Gallery ---

TEST_F(ImageContentTest, SaveActionTestsInOrder) {
    struct Case {
        const char* path;
        Paths gallery;
        Paths discovered;
        const char* message;
        double seconds;
        Paths gallery_after;
        Paths discovered_after;
    };
    // The checks run in the order of the rows: no image, already saved, gallery full, then the
    // save itself. In the second and third rows the image still becomes discovered, although
    // nothing is saved.
    const Case cases[] = {
        {"", {}, {}, "No level image to save.", 1.3, {}, {}},
        {"p", {"p"}, {}, "Already saved in gallery.", 1.3, {"p"}, {"p"}},
        {"p", {"a", "b", "c"}, {"a"}, "Gallery full. Open Gallery to unlock more slots.", 2.0, {"a", "b", "c"},
         {"a", "p"}},
        // More images than slots (a cloud save with fewer): all kept, every new save refused.
        {"p", {"a", "b", "c", "d"}, {}, "Gallery full. Open Gallery to unlock more slots.", 2.0,
         {"a", "b", "c", "d"}, {"p"}},
        {"p", {"a", "b"}, {"p"}, "Image saved to gallery.", 1.5, {"a", "b", "p"}, {"p"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        game.current_level_image_path = c.path;
        game.saved_gallery_paths = c.gallery;
        game.discovered_image_paths = c.discovered;
        game.gallery_slots = 3;
        wrote_progress();
        game._on_save_current_image_pressed();
        EXPECT_EQ(game.last_message, c.message);
        EXPECT_DOUBLE_EQ(game.last_message_seconds, c.seconds);
        EXPECT_EQ(game.saved_gallery_paths, c.gallery_after);
        EXPECT_EQ(game.discovered_image_paths, c.discovered_after);
        // The file is written only when the gallery itself changed. A new discovery alone is kept
        // in memory, as the second row shows: "p" is added there without a write.
        EXPECT_EQ(wrote_progress(), c.gallery_after != c.gallery);
    }
}

TEST_F(ImageContentTest, DiscoveringAndViewing) {
    // No level image is set yet, so there is no path to record and the list must not gain an empty
    // entry.
    game._mark_current_image_discovered();
    EXPECT_TRUE(game.discovered_image_paths.empty());
    game._on_view_current_image_pressed();
    EXPECT_EQ(game.last_message, "No level image to view.");
    EXPECT_DOUBLE_EQ(game.last_message_seconds, 1.3);

    // The third image repeats the first. It is kept once, in its first place, which gives "a",
    // "b".
    for (const char* path : {"a", "b", "a"}) {
        game.current_level_image_path = path;
        game._mark_current_image_discovered();
    }
    EXPECT_EQ(game.discovered_image_paths, (Paths{"a", "b"}));
    EXPECT_FALSE(wrote_progress());
}

TEST_F(ImageContentTest, ButtonsFollowTheLevelImageAndTheGallery) {
    engine::Button view_button("View Image");
    engine::Button save_button;
    // The interface is not built in this fixture, so the test lends the controller two buttons of
    // its own.
    game.view_image_button = &view_button;
    game.save_image_button = &save_button;
    struct Case {
        const char* path;
        Paths gallery;
        int slots;
        const char* text;
        bool enabled;
    };
    // The text shows images held against slots, as in 2/3, and "Saved" wins over the count when
    // the level image is among them. A full gallery leaves the button enabled, so that a press can
    // give the reason.
    const Case cases[] = {
        {"", {"p"}, 3, "No Image", false},
        {"p", {"a", "p"}, 3, "Saved (2/3)", false},
        {"p", {"a"}, 3, "Save Image (1/3)", true},
        {"p", {"a", "b", "c"}, 3, "Save Image (3/3)", true},  // full: the press explains
        {"p", {}, 9999, "Save Image (0/9999)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        game.current_level_image_path = c.path;
        game.saved_gallery_paths = c.gallery;
        game.gallery_slots = c.slots;
        game._update_save_image_button();
        EXPECT_EQ(save_button.text(), c.text);
        EXPECT_EQ(save_button.disabled(), !c.enabled);
        // Viewing needs only a level image. Unlike the save button, this one ignores the gallery
        // and never changes its text.
        EXPECT_EQ(view_button.disabled(), std::string(c.path).empty());
        EXPECT_EQ(view_button.text(), "View Image");
    }

    // A successful save refreshes the button at once.
    game.current_level_image_path = "q";
    game.saved_gallery_paths = {};
    game.gallery_slots = 3;
    game._on_save_current_image_pressed();
    EXPECT_EQ(save_button.text(), "Saved (1/3)");
    EXPECT_TRUE(save_button.disabled());
    // The buttons end with this test body, but the game belongs to the fixture and lives longer,
    // so it must not keep their addresses.
    game.view_image_button = nullptr;
    game.save_image_button = nullptr;
}

TEST_F(ImageContentTest, SlotsAndRemoving) {
    // Starts at the very number the unlimited purchase sets, to show that it is no upper limit for
    // single purchases: 9999 + 1 = 10000, then + 10 = 10010.
    game.gallery_slots = 9999;
    game._on_buy_gallery_slots(1);
    EXPECT_EQ(game.gallery_slots, 10000);
    EXPECT_EQ(game.last_message, "Gallery expanded by 1 slot(s).");
    EXPECT_DOUBLE_EQ(game.last_message_seconds, 1.4);
    EXPECT_TRUE(wrote_progress());
    game._on_buy_gallery_slots(10);
    EXPECT_EQ(game.gallery_slots, 10010);
    EXPECT_EQ(game.last_message, "Gallery expanded by 10 slot(s).");
    game._on_buy_gallery_unlimited();
    // Unlimited sets a fixed number and adds nothing, so the count goes from 10010 to 9999.
    EXPECT_EQ(game.gallery_slots, 9999);
    EXPECT_EQ(game.last_message, "Unlimited gallery unlocked.");
    EXPECT_DOUBLE_EQ(game.last_message_seconds, 1.4);
    EXPECT_TRUE(wrote_progress());

    game.saved_gallery_paths = {"a", "b", "c"};
    game.discovered_image_paths = {"a", "b", "c"};
    game.last_message.clear();
    // Removing frees a gallery slot but does not undo the discovery. It is saved to the file at
    // once and shows no message.
    game._on_remove_gallery_image("b");
    EXPECT_EQ(game.saved_gallery_paths, (Paths{"a", "c"}));
    EXPECT_EQ(game.discovered_image_paths, (Paths{"a", "b", "c"}));
    EXPECT_TRUE(game.last_message.empty());
    EXPECT_TRUE(wrote_progress());
}

// A progress file may name any path as a saved picture. Opening the Gallery and its preview over
// a FIFO, a device, a folder or a picture of another kind than its name returns at once with
// nothing to show for them, and the real picture still shows at its thumbnail size.
TEST_F(ImageContentTest, GalleryOverPathsThatAreNoPicturesReturnsAtOnce) {
    const engine::SdlImageDecoder decoder;
    platform.images = &decoder;
    platform.view_size_px = {1080.0f, 1920.0f};
    const std::string good = packaged("default/good.png");
    // Called for the folders it creates; the one-byte file is then replaced by a real picture of
    // 400 by 300 pixels, four bytes each.
    make(good);
    ASSERT_TRUE(engine::PngFile::write(*engine::Image::make(400, 300, std::vector<std::uint8_t>(400 * 300 * 4, 90)), good));
    const std::string pipe = user + "/pipe.png";
    // Opening a FIFO for reading normally waits until something opens it for writing. Nothing does
    // here, so a loader that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The setup below goes by position: entry 1 links to the pipe, 2 links to a device that never
    // ends, 3 is a folder, 4 is a PNG under a .bmp name, and 5 is never created.
    const Paths hostile = {pipe, user + "/to_pipe.jpg", user + "/zero.webp", user + "/folder.png", user + "/png.bmp",
                           user + "/missing.svg"};
    ASSERT_EQ(::symlink(pipe.c_str(), hostile[1].c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", hostile[2].c_str()), 0);
    fs::create_directories(hostile[3]);
    fs::copy_file(good, hostile[4]);

    game.saved_gallery_paths = hostile;
    game.saved_gallery_paths.push_back(good);
    // The paths go through the progress file and back, as they would in a real start. The size
    // check then shows that loading keeps every entry, so it is the picture loaders that have to
    // refuse them.
    game._save_progress();
    game.saved_gallery_paths.clear();
    game._load_progress();
    ASSERT_EQ(game.saved_gallery_paths.size(), hostile.size() + 1);

    for (const std::string& path : hostile) {
        SCOPED_TRACE(path);
        // Both loaders are tried, since the gallery uses one for its tiles and the other for the
        // preview. Each must return null for the path.
        EXPECT_FALSE(game._load_gallery_thumbnail(path));
        EXPECT_FALSE(game._load_gallery_texture(path));
    }
    const engine::ImageRef thumbnail = game._load_gallery_thumbnail(good);
    ASSERT_TRUE(thumbnail);
    // The thumbnail keeps the picture's proportions: 224 / 400 = 0.56, and 300 * 0.56 = 168.
    EXPECT_EQ(thumbnail->width, 224);
    EXPECT_EQ(thumbnail->height, 168);
    const engine::ImageRef large = game._load_gallery_texture(good);
    // The preview keeps the full width of 400, as the picture is smaller than the 1080 by 1920
    // view set above.
    ASSERT_TRUE(large);
    EXPECT_EQ(large->width, 400);
}

}  // namespace
}  // namespace kelbix::testing
