/*
 * Runs the game's progress saving and loading, and its JSON document helper, against real files in
 * a temporary folder. A fixture owns the folder, the file system and a platform that points at
 * both, so several game objects built in turn in one test act like successive runs over the same
 * save. Most tests put a text on disk, load it alone or go through the whole start-up, then
 * compare the loaded values, the rewritten file and the copies kept of damaged files. Start-up
 * rewrites the save after loading it, so a test that needs the damaged bytes later has to look at
 * the kept copy. The heavier tests kill a writing process at varying moments and try single-byte
 * damage at every position of a written file.
 */
#include <algorithm>
#include <climits>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/file_system.h"
#include "engine/io/json_nesting.h"
#include "game/core/save_manager.h"
#include "game/main.h"
#include "game/progress_file.h"
#include "tests/game/killed_writer.h"
#include "tests/support/temp_folder.h"

namespace kelbix {
namespace {

// A rules-only platform (no display) whose user folder is a fresh temporary one.
class PersistenceTest : public ::testing::Test {
protected:
    // The folder is declared ahead of dir, so it is already created when its path is read here.
    PersistenceTest() : dir(folder.path()) {
        // The platform holds a plain pointer to the fixture's file system. That is declared before
        // the platform and so is destroyed after it.
        platform.files = &files;
        platform.user_dir = dir;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to build
    // its paths from an empty folder name.
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    // This must be the very name the game composes. FirstStartWithoutFileUsesDefaultsAndCreatesIt
    // compares it with the game's own save_path.
    std::string save_file() const { return engine::join_path(dir, "kelbix3d_v4_save.cfg"); }
    // Name of the first kept copy. Later ones add a number, as in ".bad.2".
    std::string bad_file() const { return save_file() + ".bad"; }
    // A failed ASSERT returns from this helper but not from the calling test, which goes on with
    // the failure recorded.
    void write_save(const std::string& text) const { ASSERT_TRUE(files.write_atomic(save_file(), text)); }
    // The marker keeps an absent file apart from an empty one in comparisons.
    std::string read_save() const { return files.read_text(save_file()).value_or("<missing>"); }
    // The kept copies of damaged files, by name.
    std::vector<std::string> kept_copies() const {
        std::vector<std::string> names;
        // rfind with position 0 is a prefix test. It also takes in names such as ".bad.07" that
        // the game does not number itself, and the order is the one list_folder gives.
        for (const auto& entry : files.list_folder(dir))
            if (entry.name.rfind("kelbix3d_v4_save.cfg.bad", 0) == 0) names.push_back(entry.name);
        return names;
    }
    void remove_kept_copies() const {
        // The names are gathered in full before the first removal, so the listing is not walked
        // while the folder changes.
        for (const auto& name : kept_copies()) files.remove(engine::join_path(dir, name));
    }

    // The whole start-up, as a run of the game does it.
    std::unique_ptr<Main> start_game() {
        // Start-up reads the save and then starts the stored level, which clamps the level and
        // writes the file again. The caller owns the game. Calling this twice in a test gives two
        // runs over one folder.
        auto game = std::make_unique<Main>(platform);
        game->_on_startup();
        return game;
    }
    // Only the reading of the file.
    std::unique_ptr<Main> load_only() {
        // With no level start there is no clamping of the level and no rewrite, so tests see the
        // values just as the reading left them.
        auto game = std::make_unique<Main>(platform);
        game->_load_progress();
        return game;
    }

    // Fills the registry directly. Saving derives both pack lists from these flags: unlocked
    // decides the first list, active the second.
    static void add_pack(Main& game, const std::string& id, bool unlocked, bool active) {
        ImagePack pack;
        pack.id = id;
        pack.folder = "res://image_packs/" + id;
        pack.unlocked = unlocked;
        pack.active = active;
        game.image_packs.push_back(pack);
    }

    // Member order matters: folder comes first because dir is taken from it, and it is destroyed
    // last, after everything that uses its path.
    testing::TempFolder folder{"kelbix-progress"};
    std::string dir;
    engine::FileSystem files;
    Platform platform;
};

// RoundTripThroughANewRun proves that this is byte for byte what the game writes. Two other tests
// find and replace pieces of it by exact text, so a changed line here must be changed in their
// tables and searches too.
const std::string FULL_FILE =
    "[progress]\n"
    "\n"
    "level=42\n"
    "money=-75\n"
    "debt_balance=30\n"
    "completed_level_ids=[3, \"12\"]\n"
    "\n"
    "[content]\n"
    "\n"
    "unlocked_pack_ids=[\"default\", \"starter-ocean\"]\n"
    "active_pack_ids=[\"starter-ocean\"]\n"
    "\n"
    "[gallery]\n"
    "\n"
    "discovered_image_paths=[\"res://image_packs/default/a.png\", \"res://image_packs/default/b.png\"]\n"
    "saved_gallery_paths=[\"res://image_packs/default/b.png\"]\n"
    "gallery_slots=5\n";

TEST_F(PersistenceTest, WritesTheExactFile) {
    Main game(platform);
    game._load_progress();  // no file yet: the defaults
    // The three packs cover the flag combinations: in both lists, in the unlocked list alone, and
    // in neither.
    add_pack(game, "default", true, true);
    add_pack(game, "starter-ocean", true, false);
    add_pack(game, "locked-pack", false, false);
    // Known only from an older file; not in the registry, so not written.
    game.saved_unlocked_pack_ids.push_back("gone-pack");
    game.current_level = 7;
    game.money = -1250;
    game.debt_balance = 75;
    // An entry made from a number is written bare and one made from a text is quoted, giving [1,
    // "2", 6].
    game.completed_level_ids = {LevelEntry(1), LevelEntry(std::string("2")), LevelEntry(6)};
    // UTF-8 bytes go to the file unchanged, while a quote and a backslash each gain a backslash.
    // In these literals a hex escape takes every hex digit after it, so a letter from a to f must
    // not directly follow one.
    game.discovered_image_paths = {"/home/p/server_packs/ni\xc3\xb1o/caf\xc3\xa9.png",
                                   "odd \"name\" \\ here.png"};
    game.saved_gallery_paths = {"/home/p/server_packs/ni\xc3\xb1o/caf\xc3\xa9.png"};
    game.gallery_slots = 9999;
    game._save_progress();
    EXPECT_EQ(read_save(),
              "[progress]\n"
              "\n"
              "level=7\n"
              "money=-1250\n"
              "debt_balance=75\n"
              "completed_level_ids=[1, \"2\", 6]\n"
              "\n"
              "[content]\n"
              "\n"
              "unlocked_pack_ids=[\"default\", \"starter-ocean\"]\n"
              "active_pack_ids=[\"default\"]\n"
              "\n"
              "[gallery]\n"
              "\n"
              "discovered_image_paths=[\"/home/p/server_packs/ni\xc3\xb1o/caf\xc3\xa9.png\", "
              "\"odd \\\"name\\\" \\\\ here.png\"]\n"
              "saved_gallery_paths=[\"/home/p/server_packs/ni\xc3\xb1o/caf\xc3\xa9.png\"]\n"
              "gallery_slots=9999\n");
}

TEST_F(PersistenceTest, FirstStartWithoutFileUsesDefaultsAndCreatesIt) {
    auto game = start_game();
    EXPECT_EQ(game->current_level, 1);
    EXPECT_EQ(game->money, 0);
    EXPECT_EQ(game->debt_balance, 0);
    EXPECT_TRUE(game->completed_level_ids.empty());
    EXPECT_EQ(game->gallery_slots, 3);
    EXPECT_EQ(game->save_path, save_file());
    // Reading the file back shows that start-up has created it and that it parses. The next check
    // must be fatal, since the document is dereferenced after it.
    const auto doc = ProgressFile::parse(read_save());
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(*doc->get("progress", "level"), ProgressFile::Value(std::int64_t{1}));
    // An absent file is not a damaged one, so no copy is kept.
    EXPECT_FALSE(files.exists(bad_file()));
}

TEST_F(PersistenceTest, RoundTripThroughANewRun) {
    {
        // The inner scope ends this game before the second one starts, so the values below can
        // come from the file alone.
        Main game(platform);
        game._load_progress();
        add_pack(game, "default", true, false);
        add_pack(game, "starter-ocean", true, true);
        game.money = -75;
        game.debt_balance = 30;
        game.completed_level_ids = {LevelEntry(3), LevelEntry(std::string("12"))};
        game.discovered_image_paths = {"res://image_packs/default/a.png", "res://image_packs/default/b.png"};
        game.saved_gallery_paths = {"res://image_packs/default/b.png"};
        game.gallery_slots = 5;
        // The level to store is passed in, apart from current_level, which this test does not set.
        game._save_progress_level(42);
    }
    EXPECT_EQ(read_save(), FULL_FILE);

    auto game = start_game();
    EXPECT_EQ(game->current_level, 42);
    EXPECT_EQ(game->money, -75);
    EXPECT_EQ(game->debt_balance, 30);
    EXPECT_EQ(game->completed_level_ids, (std::vector<LevelEntry>{LevelEntry(3), LevelEntry(std::string("12"))}));
    // Loaded ids land in the saved_ lists, whatever packs the registry holds in this run.
    EXPECT_EQ(game->saved_unlocked_pack_ids, (std::vector<std::string>{"default", "starter-ocean"}));
    EXPECT_EQ(game->saved_active_pack_ids, (std::vector<std::string>{"starter-ocean"}));
    EXPECT_EQ(game->discovered_image_paths,
              (std::vector<std::string>{"res://image_packs/default/a.png", "res://image_packs/default/b.png"}));
    EXPECT_EQ(game->saved_gallery_paths, (std::vector<std::string>{"res://image_packs/default/b.png"}));
    EXPECT_EQ(game->gallery_slots, 5);
}

// Each row drops or spoils one key of a full file: that value alone takes its default. A spoilt
// one is a value the next write would lose, so the file is kept aside first; a dropped one is not.
TEST_F(PersistenceTest, EachMissingOrMistypedKeyTakesItsDefault) {
    struct Case {
        const char* line;         // the line of FULL_FILE to change
        const char* replacement;  // "" drops it
    };
    // The last row renames a section header instead of a key, so two lists are lost at once. Its
    // replacement is not empty, so the row also expects a kept copy.
    const Case cases[] = {
        {"level=42\n", ""},
        {"level=42\n", "level=\"42\"\n"},
        {"money=-75\n", ""},
        {"debt_balance=30\n", ""},
        {"debt_balance=30\n", "debt_balance=[30]\n"},
        {"completed_level_ids=[3, \"12\"]\n", ""},
        {"completed_level_ids=[3, \"12\"]\n", "completed_level_ids=3\n"},
        {"unlocked_pack_ids=[\"default\", \"starter-ocean\"]\n", ""},
        {"unlocked_pack_ids=[\"default\", \"starter-ocean\"]\n", "unlocked_pack_ids=\"default\"\n"},
        {"active_pack_ids=[\"starter-ocean\"]\n", ""},
        {"active_pack_ids=[\"starter-ocean\"]\n", "active_pack_ids=7\n"},
        {"discovered_image_paths=[\"res://image_packs/default/a.png\", \"res://image_packs/default/b.png\"]\n", ""},
        {"saved_gallery_paths=[\"res://image_packs/default/b.png\"]\n", "saved_gallery_paths=\"x.png\"\n"},
        {"gallery_slots=5\n", ""},
        {"gallery_slots=5\n", "gallery_slots=\"5\"\n"},
        {"[content]\n", "[elsewhere]\n"},  // both pack lists in a section nobody reads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " -> " + c.replacement);
        std::string text = FULL_FILE;
        const std::size_t at = text.find(c.line);
        // Catches a row that has fallen out of step with FULL_FILE, which would otherwise leave
        // the text unchanged.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.line).size(), c.replacement);
        write_save(text);
        // The rows share one folder, so a copy left by the row before would break the check that a
        // merely dropped key keeps none.
        files.remove(bad_file());
        auto game = load_only();
        const std::string changed = c.line;
        // True when the changed line begins with this key, for dropped and spoilt rows alike. The
        // "=" belongs to the key given, so the whole name has to match.
        const auto dropped = [&](const char* key) { return changed.rfind(key, 0) == 0; };
        const bool content_gone = changed == "[content]\n";
        // With level="42" in the file this expects 1, while the money beside it must still load as
        // -75: one bad value does not spoil its neighbours.
        EXPECT_EQ(game->current_level, dropped("level=") ? 1 : 42);
        EXPECT_EQ(game->money, dropped("money=") ? 0 : -75);
        EXPECT_EQ(game->debt_balance, dropped("debt_balance=") ? 0 : 30);
        EXPECT_EQ(game->completed_level_ids.size(), dropped("completed_level_ids=") ? 0u : 2u);
        EXPECT_EQ(game->saved_unlocked_pack_ids.size(),
                  dropped("unlocked_pack_ids=") || content_gone ? 0u : 2u);
        EXPECT_EQ(game->saved_active_pack_ids.size(), dropped("active_pack_ids=") || content_gone ? 0u : 1u);
        EXPECT_EQ(game->discovered_image_paths.size(), dropped("discovered_image_paths=") ? 0u : 2u);
        EXPECT_EQ(game->saved_gallery_paths.size(), dropped("saved_gallery_paths=") ? 0u : 1u);
        EXPECT_EQ(game->gallery_slots, dropped("gallery_slots=") ? 3 : 5);
        if (*c.replacement == '\0')
            EXPECT_FALSE(files.exists(bad_file()));
        else
            EXPECT_EQ(files.read_text(bad_file()).value_or("<missing>"), text);
    }
}

TEST_F(PersistenceTest, OnlyALevelStartsThatLevelWithDefaultsElsewhere) {
    write_save("[progress]\nlevel=7\n");
    auto game = start_game();
    EXPECT_EQ(game->current_level, 7);
    EXPECT_EQ(game->money, 0);
    EXPECT_EQ(game->debt_balance, 0);
    EXPECT_TRUE(game->completed_level_ids.empty());
    EXPECT_TRUE(game->discovered_image_paths.empty());
    EXPECT_TRUE(game->saved_gallery_paths.empty());
    EXPECT_EQ(game->gallery_slots, 3);
    EXPECT_FALSE(game->level_complete);
}

TEST_F(PersistenceTest, DamagedFileIsKeptAsideAndReplacedByTheNextWrite) {
    // The text after money is never closed, so the whole document fails to parse. The readable
    // level=12 above it is therefore not used and the game starts at level 1.
    const std::string damaged = "[progress]\nlevel=12\nmoney=\"unterminated\n";
    write_save(damaged);
    {
        auto game = start_game();
        EXPECT_EQ(game->current_level, 1);
        EXPECT_EQ(game->money, 0);
        EXPECT_EQ(game->gallery_slots, 3);
    }
    EXPECT_EQ(files.read_text(bad_file()).value_or(""), damaged);
    const auto fresh = ProgressFile::parse(read_save());
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(*fresh->get("progress", "level"), ProgressFile::Value(std::int64_t{1}));

    // The fresh file loads, so the next run leaves the kept copy alone.
    auto again = start_game();
    EXPECT_EQ(again->current_level, 1);
    EXPECT_EQ(files.read_text(bad_file()).value_or(""), damaged);
}

TEST_F(PersistenceTest, StoredLevelIsClampedByTheLevelStart) {
    // Levels run from 1 to 200. The last row fits in 64 bits but not in an int, and must still end
    // at 200.
    const std::pair<const char*, int> cases[] = {{"999", 200}, {"0", 1}, {"-5", 1}, {"99999999999999", 200}};
    for (const auto& [stored, started] : cases) {
        SCOPED_TRACE(stored);
        write_save(std::string("[progress]\nlevel=") + stored + "\n");
        auto game = start_game();
        EXPECT_EQ(game->current_level, started);
        // The level start writes the clamped level back, so a stored 999 becomes level=200 on
        // disk.
        EXPECT_NE(read_save().find("level=" + std::to_string(started) + "\n"), std::string::npos);
    }
}

TEST_F(PersistenceTest, ClearedLevelsStoredAsTextsCountAndStayTexts) {
    // The text "12" has to match level 12 when cleared levels are looked up, yet the rewrite must
    // not turn it into a number. An entry that names no level, "x", also survives.
    write_save("[progress]\nlevel=12\ncompleted_level_ids=[\"12\", 4, \"x\"]\n");
    auto game = start_game();
    EXPECT_TRUE(game->level_complete);  // level 12 shows as already cleared
    EXPECT_TRUE(game->_is_level_completed(4));
    EXPECT_FALSE(game->_is_level_completed(5));
    EXPECT_NE(read_save().find("completed_level_ids=[\"12\", 4, \"x\"]\n"), std::string::npos);
}

TEST_F(PersistenceTest, PackIdsAreNormalisedOnLoad) {
    // Trimming, lower case and hyphens for underscores make " Starter_Ocean" equal to
    // "starter-ocean". The duplicate and the empty entry then drop out, and the number 5 becomes
    // the text "5".
    write_save("[content]\nunlocked_pack_ids=[\" Starter_Ocean\", \"starter-ocean\", \"\"]\n"
               "active_pack_ids=[\"\", \"Starter_Ocean \", 5]\n");
    auto game = load_only();
    EXPECT_EQ(game->saved_unlocked_pack_ids, std::vector<std::string>{"starter-ocean"});
    EXPECT_EQ(game->saved_active_pack_ids, (std::vector<std::string>{"starter-ocean", "5"}));
}

TEST_F(PersistenceTest, CompletionStoresTheNextLevelAndLaterWritesTheCurrentOne) {
    auto game = start_game();
    // Reads the level from disk on each call, giving -1 when the file does not parse or lacks the
    // key. The pointer aims into doc, so it is used before the lambda returns.
    const auto stored_level = [&] {
        const auto doc = ProgressFile::parse(read_save());
        const ProgressFile::Value* v = doc ? doc->get("progress", "level") : nullptr;
        return v ? std::get<std::int64_t>(*v) : -1;
    };
    game->_start_level(12);
    EXPECT_EQ(stored_level(), 12);
    game->_complete_level();
    // Completing a level moves just the stored value ahead: the file says 13 while the running
    // game still shows 12.
    EXPECT_EQ(stored_level(), 13);
    EXPECT_EQ(game->current_level, 12);
    game->_save_progress();  // e.g. the level's image saved before moving on
    // An ordinary save writes current_level, so it takes the stored 13 back to 12.
    EXPECT_EQ(stored_level(), 12);

    // 200 is the last level, so completing it stores 200 and not 201. The next run opens there and
    // finds it already cleared.
    game->_start_level(200);
    game->_complete_level();
    EXPECT_EQ(stored_level(), 200);
    auto next_run = start_game();
    EXPECT_EQ(next_run->current_level, 200);
    EXPECT_TRUE(next_run->level_complete);
}

TEST_F(PersistenceTest, VariantToArrayKeepsListsAndEmptiesTheRest) {
    const ProgressFile::List list{std::int64_t{4}, std::string("a")};
    EXPECT_EQ(Main::_variant_to_array(list), list);
    EXPECT_TRUE(Main::_variant_to_array(std::int64_t{4}).empty());
    // A text that merely looks like a list is not parsed into one.
    EXPECT_TRUE(Main::_variant_to_array(std::string("[1, 2]")).empty());
}

// Two tests walk this table to decide whether a file is whole. A new key in the save has to be
// added here, or its loss goes unseen by them.
const std::pair<const char*, const char*> ALL_KEYS[] = {
    {"progress", "level"},           {"progress", "money"},
    {"progress", "debt_balance"},    {"progress", "completed_level_ids"},
    {"content", "unlocked_pack_ids"}, {"content", "active_pack_ids"},
    {"gallery", "discovered_image_paths"}, {"gallery", "saved_gallery_paths"},
    {"gallery", "gallery_slots"},
};

// The writer program rewrites the file without end; a kill at any moment must leave a file
// that loads in full.
TEST_F(PersistenceTest, KilledWriterNeverLeavesABrokenFile) {
    // A fixed seed gives the same sequence of delays in every run of the test. The arithmetic is
    // unsigned, so its overflow wraps around and is well defined.
    unsigned state = 12345u;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // After the first whole file the rewrites run 0 to 4 ms more.
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, hence the shift by 8. The remainder
        // gives 0 to 3999 microseconds.
        ASSERT_TRUE(kelbix::testing::run_writer_and_kill({KELBIX_PROGRESS_WRITER, dir}, static_cast<long>((state >> 8) % 4000u)));
        const auto text = files.read_text(save_file());
        ASSERT_TRUE(text.has_value());
        const auto doc = ProgressFile::parse(*text);
        ASSERT_TRUE(doc.has_value()) << *text;
        // Gathers the missing keys first, so that one failure names them all.
        std::string missing;
        for (const auto& [section, key] : ALL_KEYS)
            if (!doc->get(section, key)) missing += std::string(" ") + key;
        ASSERT_EQ(missing, "") << *text;
        // The last key: a file cut short anywhere before it misses it or spoils it.
        EXPECT_EQ(*doc->get("gallery", "gallery_slots"), ProgressFile::Value(std::int64_t{3}));
    }
}

// Files that still read, each holding something the reader cannot take as written (the rewrite
// at start-up would drop it), or differing only in ways that lose nothing.
TEST_F(PersistenceTest, AFileThatWouldLoseAValueIsKeptBeforeTheRewrite) {
    struct Case {
        const char* what;
        const char* text;
        bool kept;
        int money;  // as loaded
    };
    // A copy is due where the rewrite would lose something. For a repeated money the later -76
    // wins and -75 is gone, so the file is kept. A number past the int range is clamped,
    // 2147483648 to INT_MAX, which also changes what was stored. A reopened section just merges,
    // and tidied pack ids do not count as a loss.
    const Case cases[] = {
        {"unknown section", "[xrogress]\n\nlevel=42\nmoney=-75\n\n[gallery]\n\ngallery_slots=5\n", true, 0},
        {"unknown key", "[progress]\n\nlxvel=42\nmoney=-75\n", true, -75},
        {"level as a text", "[progress]\n\nlevel=\"42\"\nmoney=-75\n", true, -75},
        {"list as a number", "[progress]\nmoney=-75\ncompleted_level_ids=3\n", true, -75},
        {"key of another section", "[progress]\ngallery_slots=5\nmoney=-75\n", true, -75},
        {"key given twice", "[progress]\nmoney=-75\nmoney=-76\n", true, -76},
        {"money beyond the range", "[progress]\nmoney=2147483648\n", true, INT_MAX},
        {"money below the range", "[progress]\nmoney=-99999999999\n", true, INT_MIN},
        {"cleared level beyond the range", "[progress]\nmoney=-75\ncompleted_level_ids=[3, -2147483649]\n", true, -75},
        {"unknown section without keys", "[progress]\nmoney=-75\n[extra]\n", true, -75},
        {"other line ends", "[progress]\r\n\r\nlevel=42\r\nmoney=-75\r\n", false, -75},
        {"blanks, no blank lines", "  [progress]\nlevel=42  \n\tmoney=-75\n", false, -75},
        {"keys and sections missing", "[progress]\nmoney=-75\n", false, -75},
        {"section reopened", "[progress]\nlevel=42\n[gallery]\ngallery_slots=5\n[progress]\nmoney=-75\n", false, -75},
        {"pack ids to clean", "[progress]\nmoney=-75\n[content]\nunlocked_pack_ids=[\" Starter_Ocean\", \"\", 5]\n",
         false, -75},
        {"ends of the range", "[progress]\nmoney=-2147483648\ndebt_balance=2147483647\n", false, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the copies of the row before, so the list checked below belongs to this row
        // alone.
        remove_kept_copies();
        write_save(c.text);
        auto game = start_game();
        EXPECT_EQ(game->money, c.money);
        // None of the texts has the exact form the game writes, so a file that still equals its
        // text would mean that no rewrite took place.
        EXPECT_NE(read_save(), c.text);  // rewritten by the level start
        if (c.kept) {
            EXPECT_EQ(kept_copies(), std::vector<std::string>{"kelbix3d_v4_save.cfg.bad"});
            EXPECT_EQ(files.read_text(bad_file()).value_or("<missing>"), c.text);
        } else {
            EXPECT_TRUE(kept_copies().empty());
        }
    }
}

// The nine values as the game holds them, and as a reading of a document should give them.
struct Loaded {
    // These initial values are the game's own defaults, so an untouched Loaded is what an
    // unreadable file should give.
    int level = 1, money = 0, debt = 0, slots = 3;
    std::vector<LevelEntry> cleared;
    std::vector<std::string> unlocked, active, discovered, gallery;
};

// The values are matched to the members of Loaded by position. Several neighbours share a type, so
// a swapped pair would compile and show up just as failing comparisons.
Loaded loaded_by(const Main& game) {
    return {game.current_level,         game.money,           game.debt_balance,
            game.gallery_slots,         game.completed_level_ids, game.saved_unlocked_pack_ids,
            game.saved_active_pack_ids, game.discovered_image_paths, game.saved_gallery_paths};
}

// What a reading must take from `doc`: each value of the right kind as it stands, each other
// value its default.
Loaded expected_from(const std::optional<ProgressFile>& doc) {
    Loaded out;
    // Without a document nothing can be read, and every value stays at its default.
    if (!doc) return out;
    // Writes to its target only when the key exists and holds a number. A missing or mistyped key
    // leaves the default in place.
    const auto number = [&](const char* section, const char* key, int& into) {
        const ProgressFile::Value* v = doc->get(section, key);
        // The plain cast does not clamp as the game does. That is enough here, because the sweep
        // alters one byte of small numbers such as 42 or -75 and stays well inside the int range.
        if (const auto* n = v ? std::get_if<std::int64_t>(v) : nullptr) into = static_cast<int>(*n);
    };
    const auto list = [&](const char* section, const char* key) {
        const ProgressFile::Value* v = doc->get(section, key);
        const auto* l = v ? std::get_if<ProgressFile::List>(v) : nullptr;
        return l ? *l : ProgressFile::List{};
    };
    // A number in a list of texts counts as its decimal text, so 5 is expected as "5".
    const auto texts = [&](const char* section, const char* key) {
        std::vector<std::string> all;
        for (const auto& e : list(section, key))
            all.push_back(std::holds_alternative<std::string>(e) ? std::get<std::string>(e)
                                                                 : std::to_string(std::get<std::int64_t>(e)));
        return all;
    };
    number("progress", "level", out.level);
    number("progress", "money", out.money);
    number("progress", "debt_balance", out.debt);
    number("gallery", "gallery_slots", out.slots);
    for (const auto& e : list("progress", "completed_level_ids"))
        out.cleared.push_back(std::holds_alternative<std::string>(e)
                                  ? LevelEntry(std::get<std::string>(e))
                                  : LevelEntry(static_cast<int>(std::get<std::int64_t>(e))));
    // The expectation borrows the game's own clean-up of ids, so the sweep does not test that
    // step. PackIdsAreNormalisedOnLoad does so with literal values.
    out.unlocked = Main::_normalize_pack_id_list(texts("content", "unlocked_pack_ids"));
    out.active = Main::_normalize_pack_id_list(texts("content", "active_pack_ids"));
    out.discovered = texts("gallery", "discovered_image_paths");
    out.gallery = texts("gallery", "saved_gallery_paths");
    return out;
}

// The checks are non-fatal, so one damaged file reports each value that differs.
void expect_same(const Loaded& got, const Loaded& want) {
    EXPECT_EQ(got.level, want.level);
    EXPECT_EQ(got.money, want.money);
    EXPECT_EQ(got.debt, want.debt);
    EXPECT_EQ(got.slots, want.slots);
    EXPECT_EQ(got.cleared, want.cleared);
    EXPECT_EQ(got.unlocked, want.unlocked);
    EXPECT_EQ(got.active, want.active);
    EXPECT_EQ(got.discovered, want.discovered);
    EXPECT_EQ(got.gallery, want.gallery);
}

// Every single-byte damage of a file the game wrote: a damage that makes any of the nine values
// unreadable (the file no longer reads, or a key is gone or holds another kind) leaves the
// damaged file kept aside; any other keeps nothing; either way every readable value loads.
TEST_F(PersistenceTest, EverySingleByteDamageThatLosesAValueKeepsACopy) {
    // Must be set before the game starts. Saving writes ids of registered packs alone, and these
    // stub pictures are there so that start-up finds the three packs. Without them the ids would
    // be missing from the written file.
    platform.content_root = engine::join_path(dir, "content");
    for (const char* picture : {"default/a.png", "starter-ocean/c.png", "classic_space/d.png"}) {
        const std::string path = engine::join_path(platform.content_root, std::string("image_packs/") + picture);
        ASSERT_TRUE(files.make_folders(path.substr(0, path.rfind('/'))));
        ASSERT_TRUE(files.write_atomic(path, std::string("stub")));
    }
    std::string start = FULL_FILE;
    // If FULL_FILE no longer holds this text, find returns npos and replace throws, so the
    // mismatch cannot go unnoticed.
    start.replace(start.find("unlocked_pack_ids=[\"default\", \"starter-ocean\"]"),
                  std::string("unlocked_pack_ids=[\"default\", \"starter-ocean\"]").size(),
                  "unlocked_pack_ids=[\"default\", \"starter-ocean\", \"classic_space\"]");
    write_save(start);
    // The game is dropped at once. It is run for its rewrite, which turns the prepared text into a
    // file the game itself has written.
    start_game();
    const std::string real = read_save();
    const auto original = ProgressFile::parse(real);
    ASSERT_TRUE(original.has_value());
    ASSERT_NE(real.find("\"classic_space\""), std::string::npos) << real;

    // Compares kinds, not values. A level changed from 42 to 40 is still a number and counts as
    // harmless. A renamed key, a list turned into something else or a document that does not parse
    // counts as a loss.
    const auto loses_a_value = [&](const std::optional<ProgressFile>& doc) {
        if (!doc) return true;
        for (const auto& [section, key] : ALL_KEYS) {
            const ProgressFile::Value* v = doc->get(section, key);
            if (!v || v->index() != original->get(section, key)->index()) return true;
        }
        return false;
    };
    int losing = 0;
    int harmless = 0;
    // A name character, the marks of texts, lists and lines, a digit, a zeroed byte.
    const std::string replacements("x\"[]\n0\0", 7);
    // Stops at the first failure, since one mistake in the reader could otherwise fail at
    // thousands of positions.
    for (std::size_t at = 0; at < real.size() && !HasFailure(); ++at) {
        // The index runs one past the last replacement, and that extra round drops the byte
        // instead. Each byte thus meets seven replacements and one removal, less a replacement
        // equal to the byte itself, which would damage nothing.
        for (std::size_t r = 0; r <= replacements.size() && !HasFailure(); ++r) {
            std::string damaged = real;
            if (r == replacements.size())
                damaged.erase(at, 1);
            else if (replacements[r] != real[at])
                damaged[at] = replacements[r];
            else
                continue;
            SCOPED_TRACE(::testing::Message() << "byte " << at << (r == replacements.size() ? " dropped" : " changed")
                                            << ":\n" << damaged);
            // Binary mode keeps line breaks and the zero byte as they are. The temporary stream
            // closes at the end of this statement, so the bytes are on file before the game reads
            // them.
            std::ofstream(save_file(), std::ios::binary | std::ios::trunc) << damaged;
            remove_kept_copies();
            // Reading alone is enough, as the copy is made while loading, before any rewrite.
            auto game = load_only();
            const auto doc = ProgressFile::parse(damaged);
            expect_same(loaded_by(*game), expected_from(doc));
            if (loses_a_value(doc)) {
                ++losing;
                EXPECT_EQ(files.read_text(bad_file()).value_or("<missing>"), damaged);
            } else {
                ++harmless;
                EXPECT_TRUE(kept_copies().empty());
            }
        }
    }
    // The sweep reaches both kinds.
    EXPECT_GT(losing, 0);
    // Without these two counts the sweep could pass while testing one branch only.
    EXPECT_GT(harmless, 0);
}

// Damaged start-ups in a row: each keeps its own copy, numbered upwards after the first name;
// the five newest stay. Names of other spellings are not the game's and are left alone.
TEST_F(PersistenceTest, DamagedStartsKeepNumberedCopiesOfTheNewest) {
    // A leading zero, a letter and the number 0 are spellings the game does not use for its
    // copies. They share the prefix, so kept_copies() lists them and the expected names must
    // include them.
    const std::string stray[] = {"kelbix3d_v4_save.cfg.bad.07", "kelbix3d_v4_save.cfg.bad.x",
                                 "kelbix3d_v4_save.cfg.bad.0"};
    // Each stray file holds its own name, so an overwritten or removed one is noticed at the end.
    for (const auto& name : stray) ASSERT_TRUE(files.write_atomic(engine::join_path(dir, name), name));
    // The unclosed text makes the file unreadable, and the number makes each one different, which
    // shows which start a copy came from.
    const auto damaged = [](int n) { return "[progress]\nlevel=" + std::to_string(n) + "\nmoney=\"cut"; };
    const auto copy_name = [](int n) {
        return n == 1 ? std::string("kelbix3d_v4_save.cfg.bad") : "kelbix3d_v4_save.cfg.bad." + std::to_string(n);
    };
    // Checks the exact set of names as well as each copy's contents. The wanted names are sorted
    // bytewise, ".bad.10" before ".bad.8", to match the order in which the folder is listed.
    const auto expect_copies = [&](int first, int last) {
        std::vector<std::string> want(std::begin(stray), std::end(stray));
        for (int n = first; n <= last; ++n) {
            want.push_back(copy_name(n));
            EXPECT_EQ(files.read_text(engine::join_path(dir, copy_name(n))).value_or("<missing>"), damaged(n)) << n;
        }
        std::vector<std::string> got = kept_copies();
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    };
    for (int n = 1; n <= 3; ++n) {
        write_save(damaged(n));
        start_game();
    }
    expect_copies(1, 3);
    for (int n = 4; n <= 12; ++n) {
        write_save(damaged(n));
        start_game();
    }
    // Twelve damaged starts with five copies kept leave numbers 8 to 12. Numbering goes on upwards
    // and freed low numbers are not used again.
    expect_copies(8, 12);
    for (const auto& name : stray)
        EXPECT_EQ(files.read_text(engine::join_path(dir, name)).value_or("<missing>"), name);

    // Where the rewrite never lands the same damaged file is met again: it is kept once.
    write_save(damaged(12));
    start_game();
    // The newest copy already holds these bytes, so no number 13 appears and number 8 is not
    // pushed out.
    expect_copies(8, 12);
}

TEST_F(PersistenceTest, RaisingLoadedGallerySlotsStopsAtTheEndsOfTheRange) {
    // INT_MAX - 5 plus 10 would overflow an int, so the sum has to stop at INT_MAX. The row with
    // INT_MIN shows that a negative count is loaded as stored and raised normally.
    const std::tuple<int, int, int> cases[] = {
        {INT_MAX, 1, INT_MAX}, {INT_MAX - 5, 10, INT_MAX}, {INT_MIN, 1, INT_MIN + 1}, {3, 10, 13}};
    for (const auto& [stored, amount, raised] : cases) {
        SCOPED_TRACE(stored);
        write_save("[gallery]\ngallery_slots=" + std::to_string(stored) + "\n");
        auto game = start_game();
        EXPECT_EQ(game->gallery_slots, stored);
        game->_on_buy_gallery_slots(amount);
        EXPECT_EQ(game->gallery_slots, raised);
        // The file is read with no further save in between, so the purchase must have written it
        // itself.
        EXPECT_NE(read_save().find("gallery_slots=" + std::to_string(raised) + "\n"), std::string::npos);
    }
}

// A damaged file that cannot be copied aside is the only copy of what it holds: no write of the
// run replaces it, and the player is told. Once a copy can be made, the next run writes again.
TEST_F(PersistenceTest, ADamagedFileThatCannotBeKeptIsNeverOverwritten) {
    const std::string damaged = "[progress]\nlevel=7\nmoney=12\n[gallery\n";
    write_save(damaged);
    // A folder standing at the copy's name blocks the backup.
    ASSERT_TRUE(files.make_folders(bad_file()));
    {
        const auto game = start_game();
        EXPECT_EQ(game->last_message, "Progress file damaged and not backed up: progress is not saved.");
        // Two different routes to a write, a purchase and a level save, must both leave the
        // damaged file untouched.
        game->_on_buy_gallery_slots(1);
        game->_save_progress_level(9);
        EXPECT_EQ(read_save(), damaged);
    }
    // With the name free again, the next start can make its copy and is then allowed to rewrite
    // the save.
    files.remove(bad_file());
    const auto game = start_game();
    EXPECT_EQ(files.read_text(bad_file()).value_or(""), damaged);
    EXPECT_NE(read_save(), damaged);
}

// Borrows the fixture for its folder and file system. SaveManager's functions are static and take
// a path, so no game is started here.
class SaveManagerTest : public PersistenceTest {};

TEST_F(SaveManagerTest, SavesWithTabsAndLoadsObjectsOnly) {
    const std::string path = engine::join_path(dir, "doc.json");
    // nlohmann json reads a braced list of pairs that start with a text as an object. {1, "two"}
    // starts with a number and stays an array, and the double braces around "list" are what make
    // that level an object.
    nlohmann::ordered_json data = {{"zeta", 1}, {"alpha", {{"list", {1, "two"}}}}};
    SaveManager::save_json(path, data);
    EXPECT_EQ(files.read_text(path).value_or(""),
              "{\n\t\"zeta\": 1,\n\t\"alpha\": {\n\t\t\"list\": [\n\t\t\t1,\n\t\t\t\"two\"\n\t\t]\n\t}\n}");
    EXPECT_EQ(SaveManager::load_json(path), data);
    EXPECT_EQ(SaveManager::load_json(path).begin().key(), "zeta");  // order kept

    // An array, a bare number, a broken document and an empty file all come back as an empty
    // object, so callers need not handle another kind.
    const std::pair<const char*, const char*> not_objects[] = {
        {"list.json", "[1, 2]"}, {"number.json", "7"}, {"broken.json", "{\"a\": "}, {"empty.json", ""}};
    for (const auto& [name, text] : not_objects) {
        SCOPED_TRACE(name);
        const std::string p = engine::join_path(dir, name);
        ASSERT_TRUE(files.write_atomic(p, std::string(text)));
        const auto loaded = SaveManager::load_json(p);
        EXPECT_TRUE(loaded.is_object());
        EXPECT_TRUE(loaded.empty());
    }
    EXPECT_TRUE(SaveManager::load_json(engine::join_path(dir, "missing.json")).empty());
    EXPECT_TRUE(SaveManager::load_json(engine::join_path(dir, "missing.json")).is_object());
}

// Documents nested deeper than the shared bound are refused whole on the way in, however deep
// they go; one at the bound goes out and comes back whole.
TEST_F(SaveManagerTest, NestingPastTheBoundIsRefused) {
    // The outer object counts as one level and the arrays supply the rest: a depth of 3 gives
    // {"a": [[]]}. The depth must be at least 2, as 1 would leave "a" without a value.
    const auto nested = [](std::size_t depth) {
        return "{\"a\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    const std::string path = engine::join_path(dir, "doc.json");
    const std::pair<std::size_t, bool> loads[] = {{engine::JSON_MAX_DEPTH, true},
                                                  {engine::JSON_MAX_DEPTH + 1, false},
                                                  {200000, false}};
    for (const auto& [depth, taken] : loads) {
        SCOPED_TRACE(depth);
        ASSERT_TRUE(files.write_atomic(path, nested(depth)));
        const auto loaded = SaveManager::load_json(path);
        EXPECT_TRUE(loaded.is_object());
        // A refused document comes back as an empty object, not cut off at the bound, so "a" is
        // missing altogether.
        EXPECT_EQ(loaded.contains("a"), taken);
    }

    // Removes the last text written above, so the final load can find only what save_json puts
    // there.
    files.remove(path);
    nlohmann::ordered_json inner = nlohmann::ordered_json::array();
    // The empty array is level 1 and each pass wraps it once more, up to one level below the
    // bound. The object around it adds the last. With a bound of 4 there are two passes, giving
    // [[[]]] and then {"a": [[[]]]}.
    for (std::size_t d = 2; d < engine::JSON_MAX_DEPTH; ++d) inner = nlohmann::ordered_json::array({inner});
    SaveManager::save_json(path, {{"a", inner}});
    EXPECT_EQ(SaveManager::load_json(path)["a"], inner);
}

TEST_F(SaveManagerTest, UnwritablePathWritesNothing) {
    const std::string path = engine::join_path(dir, "no_such_folder/doc.json");
    // The parent folder is not created on the way, and the failed save does not throw, or the test
    // would end here.
    SaveManager::save_json(path, {{"a", 1}});
    EXPECT_FALSE(files.exists(path));
}

}  // namespace
}  // namespace kelbix
