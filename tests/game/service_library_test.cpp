// The library, the catalog, the store, pack downloads and the cloud save, against scripted
// answers and archives made in the test.
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/progress_file.h"
#include "tests/game/killed_writer.h"
#include "tests/game/service_fixture.h"

namespace kelbix::testing {
namespace {

namespace fs = std::filesystem;
using engine::HttpMethod;
using nlohmann::ordered_json;
using Paths = std::vector<std::string>;
using Entries = std::vector<std::pair<std::string, std::string>>;

// The smallest answer that counts as a success. It carries no data, so handlers find nothing to
// apply.
constexpr const char* OK = R"({"ok":true})";

// A file that cannot be opened gives an empty vector rather than an error.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Streams `size` zero bytes into an archive without holding them: a declared and real size far
// beyond what the game accepts, in an archive of a few hundred kilobytes.
struct Zeros {
    // The total length and the count handed out so far. Both must stay valid until the archive is
    // closed, since libzip pulls the data at that point.
    zip_uint64_t size = 0;
    zip_uint64_t sent = 0;

    // Follows libzip's source protocol: one function receives every command, and the meaning of
    // the return value depends on the command.
    static zip_int64_t callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* self = static_cast<Zeros*>(user);
        switch (cmd) {
            // Rewinds, so the source can be read from the start again each time it is opened.
            case ZIP_SOURCE_OPEN: self->sent = 0; return 0;
            case ZIP_SOURCE_READ: {
                // Never more than what is left. With a size of 10 and a buffer of 8 the calls
                // return 8, then 2, then 0, and the 0 tells libzip that the data has ended.
                const zip_uint64_t n = std::min(len, self->size - self->sent);
                std::memset(data, 0, static_cast<std::size_t>(n));
                self->sent += n;
                return static_cast<zip_int64_t>(n);
            }
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = self->size;
                // Marks the size as the one known field. The rest of the record stays unset for
                // libzip to work out.
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE: return 0;
            case ZIP_SOURCE_SUPPORTS:
                // The list of supported commands is variadic and has to end with -1.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default: return -1;
        }
    }
};

// The archive's bytes; `zeros` > 0 adds one entry "zeros.png" of that many zero bytes.
std::vector<std::uint8_t> make_zip(const std::string& scratch, const Entries& entries, zip_uint64_t zeros = 0) {
    int error = 0;
    // Truncating lets one scratch path serve many archives without entries of the last one showing
    // up in the next.
    zip_t* archive = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(archive) << error;
    if (!archive) return {};
    for (const auto& [name, data] : entries) {
        // The final 0 leaves ownership of the buffer with the caller. libzip reads it when the
        // archive is closed, so the entries must outlive that call.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    // Declared outside the block below because the callback still uses it during zip_close.
    Zeros stream{zeros, 0};
    if (zeros > 0) {
        const zip_int64_t index =
            zip_file_add(archive, "zeros.png", zip_source_function(archive, &Zeros::callback, &stream), 0);
        EXPECT_GE(index, 0);
        // The fastest deflate level is enough, as zeros shrink to almost nothing.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // This is where the sources are read and the file is written. Reading the bytes back has to
    // come after it.
    EXPECT_EQ(zip_close(archive), 0);
    return file_bytes(scratch);
}

// Rewrites every uncompressed size the archive declares (local and central headers alike, so
// the two still agree), as a lying server could.
void understate_sizes(std::vector<std::uint8_t>& zip, std::uint32_t size) {
    // Writes the size as four bytes, lowest first, as the ZIP format stores numbers: 16 becomes 10
    // 00 00 00 in hexadecimal.
    const auto patch = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) zip[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    };
    // The margin of 30 keeps the whole patch inside the data, whose last touched byte is 27 past
    // the signature.
    for (std::size_t i = 0; i + 30 < zip.size(); ++i) {
        if (zip[i] != 'P' || zip[i + 1] != 'K') continue;
        // A local header starts with P, K, 3, 4 and holds the uncompressed size at offset 22. The
        // central record below starts with P, K, 1, 2 and holds it at offset 24.
        if (zip[i + 2] == 3 && zip[i + 3] == 4) patch(i + 22);
        if (zip[i + 2] == 1 && zip[i + 3] == 2) patch(i + 24);
    }
}

// A signed-in controller with one packaged pack, "default", already scanned. Tests add image files
// with make() and must scan again for the controller to see them.
class Library : public ServiceTest {
protected:
    // The order matters: the content folder and its image have to be in place before the scan that
    // ends the constructor.
    Library() {
        platform.content_root = dir + "/content";
        make("content/image_packs/default/d.png");
        // Start-up's first step; loading a save starts a level.
        game._init_palette();
        start();
        // Set after start(), so set-up ran signed out and scheduled a health check. That call
        // stays in the deferred queue until a test runs end_frame().
        game.qw_token = "T";
        game._scan_background_images();
    }

    // Creates the folders on the way and writes a single byte. The scan lists such files as
    // images, so real picture data is not needed.
    void make(const std::string& rel) {
        fs::create_directories(fs::path(dir + "/" + rel).parent_path());
        std::ofstream(dir + "/" + rel) << "x";
    }
    std::string user_file(const std::string& rel) const { return dir + "/" + rel; }
    // Null when the pack is not in the registry. Tests look a pack up again after a step that may
    // rebuild the registry instead of keeping the pointer.
    const ImagePack* pack(const std::string& id) const { return game._get_pack(id); }
    Paths ids() const {
        Paths out;
        for (const auto& p : game.image_packs) out.push_back(p.id);
        return out;
    }
    std::string last_url() const { return http.sent.empty() ? std::string() : http.last().url; }
    // True when the progress file was written since the last call.
    bool wrote_progress() {
        // Deletes the file after looking, which is what makes the next call report new writes
        // only. A test that wants to read the stored progress must do so before calling this.
        const std::string file = user_file(Main::SAVE_FILE_NAME);
        const bool written = fs::exists(file);
        fs::remove(file);
        return written;
    }
    // Gives -1 when the file or the value is missing, which no case here expects as a level.
    int stored_level() const {
        const auto text = files.read_text(user_file(Main::SAVE_FILE_NAME));
        const auto doc = ProgressFile::parse(text.value_or(""));
        const ProgressFile::Value* v = doc ? doc->get("progress", "level") : nullptr;
        return v ? static_cast<int>(std::get<std::int64_t>(*v)) : -1;
    }
    // Files below the player's folder, relative to it.
    std::set<std::string> user_files() const {
        // Folders are left out, so an archive's bare folder entry does not show up here. The
        // content folder lies below the same root and is included.
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
        return out;
    }
    // The items are pasted in as raw JSON, so a test can also pass something that is not a list.
    void answer_library(const std::string& items) { reply(200, R"({"ok":true,"owned_packs":)" + items + "}"); }
    // The scratch file lies in the player's folder. A test that compares folder listings has to
    // build its archives before it takes the first listing.
    std::vector<std::uint8_t> zip(const Entries& entries, zip_uint64_t zeros = 0) {
        return make_zip(dir + "/scratch.zip", entries, zeros);
    }
    // Answers a download with binary content and carries the install through to its end, including
    // the request that may follow it.
    void reply_bytes(std::vector<std::uint8_t> body) {
        engine::HttpResponse r;
        r.status_code = 200;
        r.body = std::move(body);
        http.answer(std::move(r));
        http.deliver();
        finish_unpack();
    }
    // Waits for the archive being unpacked and applies the install, as the next frame would.
    void finish_unpack() {
        // No job exists when the body was empty or the answer was no download, and waiting on an
        // invalid future is undefined.
        if (!game.qw_unpack_job.valid()) return;
        // Waiting finishes the file work. The poll after it does the main-thread part, which
        // updates the packs and starts the next download.
        game.qw_unpack_job.wait();
        game._qw_poll_pack_unpack();
    }
    // Answers whatever goes out until the channel is idle, and forgets queued downloads.
    void drain() {
        // The bound of ten keeps a chain of requests that feeds itself from hanging the test. For
        // a download the short JSON text is no archive, so its unpack fails and nothing is
        // installed.
        for (int i = 0; i < 10 && !game.qw_pending_request.empty(); ++i) {
            reply(200, OK);
            finish_unpack();
        }
        game.qw_download_queue.clear();
    }
};


// --- Which request takes the channel ---

TEST_F(Library, TheFirstHandlerStepThatSendsTakesTheChannel) {
    // Gives one pack images on disk and a place in the saved unlocked list before the scan. It
    // stands for a pack that needs no download.
    make("server_packs/ready/r.png");
    game.saved_unlocked_pack_ids = {"ready"};
    game._scan_background_images();
    struct Case {
        const char* name;
        const char* tag;
        const char* answer;
        const char* in_flight;
        bool refused;  // the later request of the same handler is refused naming `in_flight`
    };
    // There is one channel, so the first step of a handler that sends decides what goes out. For a
    // library answer with a pack to fetch, the download goes first and the catalog request is
    // refused. Without a usable pack, or with its images present, the catalog request gets
    // through. A purchase goes to the download if images are missing and otherwise to the cloud
    // save.
    const Case cases[] = {
        {"library without a usable owned pack", "library", R"({"ok":true,"owned_packs":[{"slug":"a/b","owned":true}]})",
         "packs", false},
        {"library with a pack to download", "library", R"({"ok":true,"owned_packs":[{"slug":"fresh","owned":true}]})",
         "download_pack", true},
        {"library whose packs have images: its write sends nothing", "library",
         R"({"ok":true,"owned_packs":[{"slug":"ready","owned":true}]})", "packs", false},
        {"purchase of a pack without images", "purchase_pack",
         R"({"ok":true,"status":"paid","pack":{"slug":"bought"}})", "download_pack", true},
        {"purchase of a pack with images", "purchase_pack",
         R"({"ok":true,"status":"already_owned","pack":{"slug":"ready"}})", "save_post", true},
        {"catalog", "packs", R"({"ok":true,"packs":[]})", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal shows in this message, so the text of the row before must not be left in it.
        game.last_message.clear();
        occupy(c.tag);
        reply(200, c.answer);
        EXPECT_EQ(game.qw_pending_request, c.in_flight);
        if (c.refused) {
            EXPECT_EQ(game.last_message, std::string("Server request already running: ") + c.in_flight);
            EXPECT_EQ(game.last_message_seconds, 1.4);
        }
        drain();
    }
}

TEST_F(Library, DownloadsFollowOneAnother) {
    occupy("library");
    // Both packs are new and have no images. The first download takes the channel and the second
    // one waits in the queue.
    answer_library(R"([{"slug":"one","owned":true},{"slug":"two","owned":true}])");
    ASSERT_EQ(last_url(), std::string(API) + "/download/pack?slug=one");
    EXPECT_EQ(game.qw_download_queue, Paths{"two"});

    reply(403, R"({"ok":false,"error":"not yours"})");
    EXPECT_EQ(game.last_message, "Pack download failed: HTTP 403");
    ASSERT_EQ(last_url(), std::string(API) + "/download/pack?slug=two") << "a failed download lets the next one go";

    // The slug can be queued again because its earlier download has ended. It waits while "two" is
    // in flight.
    game._qw_queue_pack_download("one");
    EXPECT_EQ(game.qw_download_queue, Paths{"one"}) << "a queued download waits for the one running";
    reply_bytes(zip({{"b.png", "B"}}));
    EXPECT_EQ(last_url(), std::string(API) + "/download/pack?slug=one") << "the install's write sends nothing";
}

TEST_F(Library, QueueHoldsEachSlugOnceUntilItsDownloadStarts) {
    // Any request will do to keep the channel busy, so the queue can be inspected before a
    // download leaves it.
    occupy("save_post");
    // The empty slug and the second "a" are dropped, which leaves two entries.
    for (const char* slug : {"a", "", "a", "b"}) game._qw_queue_pack_download(slug);
    EXPECT_EQ(game.qw_download_queue, (Paths{"a", "b"}));
    reply(200, OK);
    EXPECT_EQ(game.qw_pending_pack_slug, "a");
    game._qw_queue_pack_download("a");
    EXPECT_EQ(game.qw_download_queue, (Paths{"b", "a"})) << "running, so no longer waiting";

    const std::size_t sent = http.sent.size();
    game.last_message.clear();
    reply_bytes({});
    EXPECT_EQ(game.last_message, "") << "an empty body does nothing and shows nothing";
    EXPECT_EQ(game.qw_pending_pack_slug, "b");
    // Exactly one more request: the download of "b" that followed the empty answer.
    EXPECT_EQ(http.sent.size(), sent + 1);

    // The token goes while "b" is still running. Its failure completes the request, but the step
    // that starts "a" now finds nobody signed in.
    game.qw_token.clear();
    reply(500, R"({"ok":false,"error":"x"})");
    EXPECT_EQ(game.qw_pending_request, "") << "signed out, queued downloads wait";
    EXPECT_EQ(game.qw_download_queue, Paths{"a"});
}

TEST_F(Library, DownloadsQueuedForOneAccountNeverGoWithTheNext) {
    // Covers both ways of losing the account while a slug is waiting: the answer to a logout
    // request and a 401 to some other request. The second pass starts signed in with the token the
    // first pass set at its end.
    for (const char* how : {"token expired", "logout"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "logout")
            game._qw_logout();
        else
            occupy("save_post");
        game._qw_queue_pack_download("two");
        ASSERT_EQ(game.qw_download_queue, Paths{"two"}) << "waits for the request in flight";
        if (std::string(how) == "logout")
            reply(200, OK);
        else
            reply(401, R"({"ok":false,"error":"Token expired"})");
        EXPECT_EQ(game.qw_token, "");
        const std::size_t from = http.sent.size();
        // Hands the answer straight to the handler, which signs the next account in without a
        // login request of its own.
        game._qw_handle_login_response(ordered_json::parse(R"({"ok":true,"token":"U","user":{"email":"b@c.d"}})"));
        drain();
        // Looks at every request since that sign-in, not just the last one, as the old slug could
        // have gone out at any point of the drain.
        for (std::size_t i = from; i < http.sent.size(); ++i)
            EXPECT_EQ(http.sent[i].request.url.find("/download/pack"), std::string::npos) << http.sent[i].request.url;
    }
}

// The archive is written and unpacked off the main thread; frames go on meanwhile, the queue
// waits, and the install's main-thread steps follow in their written order once it is done.
TEST_F(Library, UnpackRunsBesideTheFramesAndHoldsTheQueue) {
    end_frame();  // start-up's scheduled call, answered out of the way
    drain();
    occupy("library");
    answer_library(R"([{"slug":"one","owned":true},{"slug":"two","owned":true}])");
    ASSERT_EQ(game.qw_pending_pack_slug, "one");
    // Called for its side effect of removing the progress file, so a write found later comes from
    // the install.
    wrote_progress();
    game.last_message.clear();

    // Answered by hand instead of with reply_bytes, which would wait for the unpack and hide the
    // state in between.
    engine::HttpResponse r;
    r.status_code = 200;
    r.body = zip({{"o.png", "O"}});
    http.answer(std::move(r));
    http.deliver();
    ASSERT_TRUE(game._has_background_work());
    EXPECT_EQ(game.qw_pending_request, "") << "the channel is free while the files are written";
    EXPECT_EQ(game.qw_download_queue, Paths{"two"}) << "the next download waits for the unpack";
    // The slug is already waiting and an unpack is running, so this call neither adds a second
    // entry nor sends anything.
    game._qw_queue_pack_download("two");
    EXPECT_EQ(game.qw_pending_request, "");
    EXPECT_EQ(game.last_message, "");
    EXPECT_FALSE(wrote_progress());
    EXPECT_FALSE(pack("one")->active) << "nothing is applied before the files are in place";

    // Waits up to 5000 passes of about one millisecond. The test does not poll by itself: running
    // the deferred calls is enough for the finished unpack to be picked up.
    for (int i = 0; i < 5000 && game._has_background_work(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        end_frame();
    }
    ASSERT_FALSE(game._has_background_work());
    EXPECT_TRUE(pack("one")->active);
    EXPECT_EQ(pack("one")->image_paths, Paths{user_file("server_packs/one/o.png")});
    EXPECT_TRUE(wrote_progress());
    EXPECT_EQ(game.last_message, "Downloaded pack: One");
    EXPECT_EQ(game.qw_download_queue, Paths{}) << "the next download goes once the files are in place";
    EXPECT_EQ(last_url(), std::string(API) + "/download/pack?slug=two");
}

TEST_F(Library, LibraryUnlocksOwnedPacksAndSkipsTheRest) {
    make("content/image_packs/ocean/o.png");
    // With a saved active list that leaves it out, the packaged "ocean" starts locked, which the
    // assertion below makes sure of.
    game.saved_active_pack_ids = {"default"};
    game._scan_background_images();
    ASSERT_FALSE(pack("ocean")->unlocked);
    occupy("library");
    // Three entries are passed over for their content: one not allowed by age, one without
    // "owned", and one that is no object. Three more have slugs with a slash, two dots or a
    // backslash, which could not serve as a plain folder name. "  Starter_Space " is trimmed and
    // becomes "starter-space", while "store_pack" keeps its underscore.
    answer_library(R"([
        {"slug":"young","owned":true,"age_allowed":false},
        {"slug":"not_owned"},
        "not an object",
        {"slug":"a/b","owned":true}, {"slug":"x..y","owned":true}, {"slug":"back\\slash","owned":true},
        {"slug":"  Starter_Space ","owned":true,"title":"Space!"},
        {"slug":"ocean","owned":true},
        {"slug":"store_pack","owned":true,"price_label":"$2.99"}
    ])");
    EXPECT_EQ(ids(), (Paths{"default", "ocean", "starter-space", "store_pack"}));

    const ImagePack& ocean = *pack("ocean");
    EXPECT_TRUE(ocean.unlocked && ocean.active) << "a locked packaged pack reported owned becomes active";
    EXPECT_EQ(ocean.price_label, "Owned");
    // Of the three owned packs, the one whose images are already here enters the saved lists now.
    // The other two are downloaded first.
    EXPECT_EQ(game.saved_unlocked_pack_ids, Paths{"ocean"});
    EXPECT_EQ(game.saved_active_pack_ids, (Paths{"default", "ocean"}));
    EXPECT_EQ(pack("starter-space")->title, "Space!");
    EXPECT_EQ(pack("starter-space")->price_label, "Owned");
    const ImagePack& store = *pack("store_pack");
    EXPECT_TRUE(store.unlocked);
    EXPECT_FALSE(store.active) << "outside the saved active list until its download is installed";
    EXPECT_EQ(store.folder, user_file("server_packs/store_pack"));

    EXPECT_EQ(game.qw_pending_pack_slug, "starter-space") << "ocean has images, so it is not downloaded";
    EXPECT_EQ(game.qw_download_queue, Paths{"store_pack"});
    EXPECT_TRUE(wrote_progress());
    EXPECT_EQ(game.qw_last_status, "Library synced");

    reply_bytes(zip({{"s.png", "S"}}));
    EXPECT_EQ(game.qw_pending_pack_slug, "store_pack") << "the install's write sends nothing";
    reply_bytes(zip({{"p.png", "P"}}));
    EXPECT_TRUE(pack("store_pack")->active) << "active once installed";
    EXPECT_EQ(game.saved_active_pack_ids, (Paths{"default", "ocean", "starter-space", "store_pack"}));
    drain();

    // Clears the trace of the installs, so the next check speaks about the second library answer
    // alone.
    wrote_progress();
    const std::size_t sent = http.sent.size();
    occupy("library");
    // The owned packs are a string here. It counts as a library without packs and not as an error,
    // so the sync message still appears.
    answer_library(R"("not a list")");
    EXPECT_FALSE(wrote_progress()) << "nothing changed, nothing saved";
    EXPECT_EQ(game.last_message, "Quarrow library synced.");
    EXPECT_EQ(game.last_message_seconds, 1.5);
    // One for the request that occupied the channel and one for the catalog, which follows even an
    // empty library.
    EXPECT_EQ(http.sent.size(), sent + 2);
    EXPECT_EQ(last_url(), std::string(API) + "/packs?app=kelbix");
}

TEST_F(Library, CatalogAddsStorePacksAndUnlocksOnlyOwnedAllowedOnes) {
    occupy("packs");
    reply(200, R"({"ok":true,"packs":[
        {"slug":"sale","title":"On Sale","price_label":"$1.99"},
        {"slug":"plain"},
        {"slug":"kept_from","owned":true,"age_allowed":false,"price_label":"$3.99"},
        {"slug":"mine","owned":true},
        {"slug":"../up","owned":true}
    ]})");
    // The catalog lists packs whether they are owned or not, in the order received. The slug with
    // two dots is left out.
    EXPECT_EQ(ids(), (Paths{"default", "sale", "plain", "kept_from", "mine"}));
    EXPECT_EQ(pack("sale")->title, "On Sale");
    EXPECT_EQ(pack("sale")->price_label, "$1.99");
    EXPECT_FALSE(pack("sale")->unlocked);
    EXPECT_EQ(pack("plain")->title, "Plain");
    // Without a label the price falls back to this text, and without a title the name is made from
    // the slug.
    EXPECT_EQ(pack("plain")->price_label, "$0.99");
    // The ownership label replaces the price sent along, even though the age rule keeps the pack
    // locked.
    EXPECT_EQ(pack("kept_from")->price_label, "Owned");
    EXPECT_FALSE(pack("kept_from")->unlocked) << "owned but not allowed";
    EXPECT_TRUE(pack("mine")->unlocked);
    EXPECT_FALSE(pack("mine")->active) << "new, and the saved lists leave only free packs active";
    EXPECT_EQ(game.qw_pending_pack_slug, "mine");
    EXPECT_TRUE(wrote_progress());

    drain();
    occupy("packs");
    reply(200, R"({"ok":true,"packs":"none"})");
    // Unlike the library answer, a catalog causes a write even when its list is unusable.
    EXPECT_TRUE(wrote_progress()) << "saved after any catalog";
}

// Each listed pack is looked up in the registry: a list beyond any real store is refused whole.
TEST_F(Library, OverlongPackListsAreRefusedWhole) {
    // Builds a list of owned packs with distinct slugs, p0 to p(count-1), so no entry can merge
    // with another.
    const auto items = [](int count) {
        std::string list = "[";
        for (int i = 0; i < count; ++i)
            list += (i ? "," : "") + std::string(R"({"slug":"p)") + std::to_string(i) + R"(","owned":true})";
        return list + "]";
    };
    struct Case {
        const char* tag;
        const char* member;
        int count;
        const char* message;  // empty: taken
    };
    // The limit is 1000 entries: 1000 are taken and 1001 are refused, with a message that differs
    // between library and catalog.
    const Case cases[] = {
        {"library", "owned_packs", 1001, "Library too large: 1001 packs."},
        {"packs", "packs", 1001, "Catalog too large: 1001 packs."},
        {"packs", "packs", 1000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        drain();
        // Rebuilds the registry from the folders on disk, which brings it back to the default pack
        // alone.
        game._scan_background_images();
        wrote_progress();
        game.last_message.clear();
        occupy(c.tag);
        reply(200, std::string(R"({"ok":true,")") + c.member + "\":" + items(c.count) + "}");
        if (*c.message) {
            EXPECT_EQ(game.last_message, c.message);
            EXPECT_EQ(game.image_packs.size(), 1u);
            EXPECT_FALSE(wrote_progress());
            // A refused library answer ends the handler, so neither a download nor the catalog
            // request follows.
            EXPECT_EQ(game.qw_pending_request, "");
        } else {
            // The 1000 listed packs and the default one.
            EXPECT_EQ(game.image_packs.size(), 1001u);
        }
    }
}

// --- Store ---

TEST_F(Library, PurchaseAnswers) {
    make("content/image_packs/mega/m.png");
    game._scan_background_images();
    // The false return means that nothing was unlocked on the spot. The purchase went to the
    // server and its answer decides.
    ASSERT_FALSE(game._purchase_pack(*game._get_pack("mega"))) << "signed in, a packaged pack is bought";
    EXPECT_EQ(last_url(), std::string(API) + "/purchase/pack");
    EXPECT_EQ(sent_body(http.sent.size() - 1), (ordered_json{{"pack_slug", "mega"}}));
    EXPECT_EQ(game.qw_pending_pack_slug, "mega");

    // A checkout address opens in the browser and leaves the pack locked. Ownership arrives with a
    // later library sync.
    reply(200, R"({"ok":true,"checkout_url":"https://store.example/checkout/7"})");
    EXPECT_EQ(os.opened_urls, Paths{"https://store.example/checkout/7"});
    EXPECT_EQ(game.last_message, "Checkout opened. Sync library after purchase.");
    EXPECT_EQ(game.last_message_seconds, 2.2);
    EXPECT_FALSE(pack("mega")->unlocked);
    EXPECT_EQ(game.qw_pending_request, "");

    game._qw_purchase_pack("mega");
    // This answer names no pack. The slug remembered with the request is what finds the one to
    // unlock.
    reply(200, R"({"ok":true,"status":"already_owned"})");
    EXPECT_TRUE(pack("mega")->unlocked && pack("mega")->active) << "the pack named in the request";
    EXPECT_EQ(pack("mega")->price_label, "Owned");
    EXPECT_EQ(game.saved_unlocked_pack_ids, Paths{"mega"});
    EXPECT_EQ(game.saved_active_pack_ids, Paths{"mega"});
    drain();

    const Paths before = ids();
    wrote_progress();
    game._qw_purchase_pack("whatever");
    // The slug in the answer takes precedence over the one asked for. As it cannot be used, no
    // pack is added, yet the progress is still written and uploaded.
    reply(200, R"({"ok":true,"owned":true,"pack":{"slug":"a/../b"}})");
    EXPECT_EQ(ids(), before) << "an unusable slug unlocks nothing";
    EXPECT_TRUE(wrote_progress());
    EXPECT_EQ(game.qw_pending_request, "save_post");
    drain();

    // A status that neither confirms ownership nor offers a checkout ends in the failure message,
    // even though the answer itself was a success.
    game._qw_purchase_pack("mega");
    reply(200, R"({"ok":true,"status":"pending"})");
    EXPECT_EQ(game.last_message, "Purchase could not be completed.");
    EXPECT_EQ(game.last_message_seconds, 1.8);

    // Without a token the purchase stops before the channel, so the count of sent requests stays
    // the same.
    game.qw_token.clear();
    const std::size_t sent = http.sent.size();
    game._qw_purchase_pack("mega");
    EXPECT_EQ(game.last_message, "Log in first, or buy packs from the Quarrow store.");
    EXPECT_EQ(game.last_message_seconds, 2.2);
    EXPECT_EQ(http.sent.size(), sent);
}

// --- Installing an archive ---

TEST_F(Library, InstallWritesOnlySafeEntriesBelowThePackFolder) {
    // Two entries are plain relative names. The others are a bare folder, paths that climb upwards
    // or start at the root, one with a backslash and one with a drive letter; none of them may
    // create a file.
    const auto archive = zip({{"sub/a.png", "A"},
                              {"top.png", "T"},
                              {"img/", ""},
                              {"../x.png", "X"},
                              {"a/../b.png", "B"},
                              {"/abs.png", "S"},
                              {"win\\x.png", "W"},
                              {"C:x.png", "C"}});
    // Taken after the archive was built, because the scratch file lies in the same folder.
    const std::set<std::string> before = user_files();
    game._qw_install_pack_zip("zipped", archive);
    finish_unpack();

    std::set<std::string> added;
    for (const auto& f : user_files())
        if (!before.count(f)) added.insert(f);
    // Beside the two images, the install leaves the downloaded archive and the progress file. The
    // refused entries are skipped and do not fail the rest.
    EXPECT_EQ(added, (std::set<std::string>{"downloads/zipped.zip", "server_packs/zipped/sub/a.png",
                                            "server_packs/zipped/top.png", Main::SAVE_FILE_NAME}));
    // The listing covers the player's folder alone, so the absolute path has to be checked
    // separately.
    EXPECT_FALSE(fs::exists("/abs.png"));
    EXPECT_EQ(files.read_text(user_file("server_packs/zipped/sub/a.png")).value_or(""), "A");

    const ImagePack& installed = *pack("zipped");
    EXPECT_EQ(installed.image_paths,
              (Paths{user_file("server_packs/zipped/sub/a.png"), user_file("server_packs/zipped/top.png")}));
    EXPECT_TRUE(installed.unlocked && installed.active);
    EXPECT_EQ(game.saved_unlocked_pack_ids, Paths{"zipped"});
    EXPECT_EQ(game.saved_active_pack_ids, Paths{"zipped"});
    EXPECT_EQ(game.last_message, "Downloaded pack: Zipped");
    EXPECT_EQ(game.last_message_seconds, 2.0);
    EXPECT_EQ(game.qw_pending_request, "") << "an install is no change of the player's to upload";
}

// Entries that cannot all be written (a name used as file and as folder, as a full disk would
// refuse them too) leave the installed pack whole and tell the player.
TEST_F(Library, AnInstallMissingAnEntryKeepsTheOldPack) {
    // Installs a first version whose file contents can be told from those of the second attempt.
    game._qw_install_pack_zip("fresh", zip({{"a.png", "A"}, {"b.png", "B"}}));
    finish_unpack();
    ASSERT_EQ(game.last_message, "Downloaded pack: Fresh");
    game.last_message.clear();

    // "a.png" is written as a file and then needed as a folder for "a.png/x.png", and "c" repeats
    // the clash. At least one entry must fail while others could be written.
    game._qw_install_pack_zip("fresh", zip({{"a.png", "1"}, {"a.png/x.png", "2"}, {"c", "3"}, {"c/b.png", "4"}}));
    finish_unpack();
    EXPECT_EQ(game.last_message, "Could not save pack zip.");
    // Still "A" and not the "1" of the new archive. New files are gathered in the partial folder,
    // so the installed pack is not touched before all of them are there.
    EXPECT_EQ(files.read_text(user_file("server_packs/fresh/a.png")).value_or(""), "A");
    EXPECT_EQ(files.read_text(user_file("server_packs/fresh/b.png")).value_or(""), "B");
    EXPECT_FALSE(fs::exists(user_file("server_packs/.fresh.partial")));
    EXPECT_EQ(pack("fresh")->image_paths,
              (Paths{user_file("server_packs/fresh/a.png"), user_file("server_packs/fresh/b.png")}));
}

// The writer program installs two versions of one pack in turn without end; a kill at any moment
// leaves, for a fresh start, the whole of one version or no pack, never a part that counts as
// installed (a pack with images is not downloaded again).
TEST_F(Library, KilledInstallNeverLeavesAHalfPack) {
    Entries first;
    Entries second;
    // The two versions differ in file count, in names and in the letter that fills every file. A
    // mixture of both, or a file cut short, cannot pass for either.
    for (int i = 0; i < 24; ++i) first.emplace_back("old_" + std::to_string(i) + ".png", std::string(8192, 'A'));
    for (int i = 0; i < 32; ++i) second.emplace_back("sub/new_" + std::to_string(i) + ".png", std::string(8192, 'B'));
    const std::string archive_a = user_file("a.zip");
    const std::string archive_b = user_file("b.zip");
    make_zip(archive_a, first);
    make_zip(archive_b, second);
    const std::string packs = user_file("server_packs/sky/");
    const auto version_of = [&](const Paths& images) -> char {
        // The count is compared first, which also keeps front() from being called on an empty
        // list. An empty or partial pack ends up as '?'.
        if (images.size() == first.size() && images.front().rfind(packs + "old_", 0) == 0) return 'A';
        if (images.size() == second.size() && images.front().rfind(packs + "sub/new_", 0) == 0) return 'B';
        return '?';
    };
    // A fixed start value gives the same series of delays on every run, so the kill points asked
    // for are repeatable.
    unsigned state = 777u;
    int whole = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // One step of a linear congruential generator; unsigned overflow wraps and is intended.
        // The low bits of such a series vary poorly, so the delay is taken from bits 8 and up.
        state = state * 1103515245u + 12345u;
        ASSERT_TRUE(run_writer_and_kill({KELBIX_SERVICE_WRITER, "pack", dir, archive_a, archive_b},
                                        (state >> 8) % 20000u));
        Main fresh(platform);
        // The saved lists have to be loaded before the scan, as a real start would have them when
        // it decides which packs are unlocked.
        fresh._load_progress();
        fresh._scan_background_images();
        const ImagePack* sky = fresh._get_pack("sky");
        // Having no pack at all is an allowed outcome, for a kill before the first install was
        // complete or between two versions.
        if (!sky) continue;
        ++whole;
        const char version = version_of(sky->image_paths);
        ASSERT_NE(version, '?') << sky->image_paths.size() << " images";
        // The image list may be complete while a file is not, so each file's full 8192 bytes are
        // compared.
        for (const auto& image : sky->image_paths)
            ASSERT_EQ(files.read_text(image).value_or(""), std::string(8192, version)) << image;
    }
    // Without this, 60 rounds that never found a pack would pass without having checked anything.
    EXPECT_GT(whole, 0);
}

TEST_F(Library, RefusedArchivesWriteNothing) {
    Entries crowd;
    // The loop includes its bound, which makes 4097 entries.
    for (int i = 0; i <= 4096; ++i) crowd.emplace_back("p" + std::to_string(i) + ".png", "");
    auto lying = zip({{"ok.png", "fine"}, {"big.png", std::string(1 << 20, 'z')}});
    // The archive then claims 16 bytes for a file of one MiB. Reading must notice that the data
    // does not match what the headers declare.
    understate_sizes(lying, 16);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // Two of the archives start with a valid "ok.png". It must not be left behind either, as the
    // whole archive is refused. The 600 MiB come to 629145600 bytes, which deflate packs into a
    // small body.
    const Case cases[] = {
        {"not an archive", {'P', 'K', 0, 0, 'n', 'o'}, "Could not open downloaded pack."},
        {"more entries than a pack may hold", zip(crowd), "Could not open downloaded pack."},
        {"600 MiB of zeros", zip({{"ok.png", "fine"}}, zip_uint64_t{600} << 20), "Could not open downloaded pack."},
        {"sizes understated in the headers", lying, "Could not open downloaded pack."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.last_message.clear();
        game._qw_install_pack_zip("bad", c.bytes);
        finish_unpack();
        EXPECT_EQ(game.last_message, c.message);
        EXPECT_FALSE(fs::exists(user_file("server_packs/bad")));
        EXPECT_FALSE(pack("bad"));
        EXPECT_TRUE(game.saved_unlocked_pack_ids.empty());
    }

    // An empty slug and an empty body are dropped before any work begins, so there is no job to
    // wait for and no folder.
    game._qw_install_pack_zip("", zip({{"a.png", "A"}}));
    game._qw_install_pack_zip("empty", {});
    EXPECT_FALSE(game._has_background_work());
    EXPECT_FALSE(fs::exists(user_file("server_packs/empty")));

    // Puts a plain file where the downloads folder belongs. The archive can then not be stored,
    // which gives the saving message instead of the opening one.
    std::ofstream(user_file("downloads_blocker"));
    fs::remove_all(user_file("downloads"));
    fs::rename(user_file("downloads_blocker"), user_file("downloads"));
    game._qw_install_pack_zip("late", zip({{"a.png", "A"}}));
    finish_unpack();
    EXPECT_EQ(game.last_message, "Could not save pack zip.");
    EXPECT_EQ(game.last_message_seconds, 2.0);
}

// --- Cloud save ---

TEST_F(Library, SavePayloadHoldsElevenMembersInOrder) {
    make("server_packs/extra/e.png");
    game.saved_unlocked_pack_ids = {"extra"};
    game.saved_active_pack_ids = {"extra"};
    game._scan_background_images();
    // Each value differs from the others where it can, so a member filled from the wrong field
    // would show in the text below. The negative money has to arrive unclamped.
    game.current_level = 12;
    game.money = -40;
    game.debt_balance = 15;
    game.discovered_image_paths = {"p/1.png"};
    game.saved_gallery_paths = {"p/1.png"};
    // A cleared level is held as a number or as text. The text "7" goes out as the number 7.
    game.completed_level_ids = {LevelEntry{3}, LevelEntry{std::string("7")}};
    game.gallery_slots = 5;
    os.date_time = {2025, 3, 9, 14, 5, 7};

    game._save_progress();
    ASSERT_EQ(last_url(), std::string(API) + "/save");
    EXPECT_EQ(http.last().method, HttpMethod::Post);
    // Compared as text, so the order of the members is part of the check. The level is sent under
    // two names, "default" is listed as unlocked although the saved list leaves it out, and the
    // time is padded to two digits.
    EXPECT_EQ(http.last().body,
              R"({"app_slug":"kelbix","save":{"current_level":12,"level":12,"money":-40,"debt_balance":15,)"
              R"("unlocked_pack_ids":["default","extra"],"active_pack_ids":["extra"],)"
              R"("discovered_image_paths":["p/1.png"],"saved_gallery_paths":["p/1.png"],)"
              R"("completed_level_ids":[3,7],"gallery_slots":5,"updated_at":"2025-03-09T14:05:07"}})");
    EXPECT_EQ(game.qw_pending_request, "save_post");

    const std::size_t sent = http.sent.size();
    // The first upload is still in flight. Saving and uploading again must neither send anything
    // nor replace the message with a refusal.
    game._save_progress();
    game._qw_upload_cloud_save();
    game.qw_token.clear();
    reply(200, OK);
    EXPECT_EQ(game.last_message, "Cloud save updated");
    EXPECT_EQ(game.last_message_seconds, 1.2);
    game._save_progress();
    game._qw_upload_cloud_save();
    EXPECT_EQ(http.sent.size(), sent) << "busy or signed out, nothing is sent and nothing waits";
    EXPECT_EQ(game.last_message, "Cloud save updated");

    // Loading is asked for by the player, so being signed out gets an answer here, where the
    // upload stayed silent.
    game._qw_download_cloud_save();
    EXPECT_EQ(game.last_message, "Log in first to load cloud save.");
    EXPECT_EQ(game.last_message_seconds, 1.8);
    game.qw_token = "T";
    game._qw_download_cloud_save();
    EXPECT_EQ(last_url(), std::string(API) + "/save?app_slug=kelbix");
}

TEST_F(Library, LoadingASaveReplacesProgressInItsOrder) {
    struct Case {
        const char* save;
        int level;  // started and written
    };
    // "current_level" wins over "level", and with neither the level of this device stays at 3. The
    // value 250 is cut to 200, and 4.9 loses its fraction.
    const Case cases[] = {
        {R"({"level":7})", 7},
        {R"({"money":5})", 3},
        {R"({"current_level":250,"level":9})", 200},
        {R"({"current_level":4.9})", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        game.current_level = 3;
        game._qw_download_cloud_save();
        // Counted after the load request itself, so a single upload caused by the answer would
        // show.
        const std::size_t sent = http.sent.size();
        reply(200, std::string(R"({"ok":true,"save":)") + c.save + "}");
        EXPECT_EQ(http.sent.size(), sent) << "the cloud holds this save already: nothing goes back up";
        EXPECT_EQ(game.current_level, c.level);
        // The level is compared in the file as well, so the loaded save also survives a restart.
        EXPECT_EQ(stored_level(), c.level);
        EXPECT_EQ(game.last_message, "Cloud save loaded.");
        EXPECT_EQ(game.last_message_seconds, 1.6);
        drain();
    }

    // An unusual amount, so any replacement by a default or by an empty save would be seen. A
    // null, a missing member and a list all count as having no save.
    game.money = 77;
    for (const char* answer : {R"({"ok":true,"save":null})", R"({"ok":true})", R"({"ok":true,"save":[1]})"}) {
        game._qw_download_cloud_save();
        reply(200, answer);
        EXPECT_EQ(game.last_message, "No cloud save yet.") << answer;
        EXPECT_EQ(game.last_message_seconds, 1.6);
        EXPECT_EQ(game.money, 77);
        EXPECT_EQ(game.qw_pending_request, "") << "nothing written, nothing uploaded";
    }
}

TEST_F(Library, LoadedPackListsDecideTheRescan) {
    make("server_packs/owned/o.png");
    make("content/image_packs/starter_sun/s.png");
    // Starts with a downloaded pack unlocked, so the loaded lists have something to take away.
    game.saved_unlocked_pack_ids = {"owned"};
    game.saved_active_pack_ids = {"owned"};
    game._scan_background_images();
    ASSERT_TRUE(pack("owned")->unlocked);

    game._qw_download_cloud_save();
    // An empty list is a valid value and replaces the local one, unlike a member of the wrong
    // type. The two spellings of the starter pack come down to one entry, and the empty text is
    // dropped. Numbers sent as text are read as numbers, so "2" marks level 2 and "6" gives six
    // slots.
    reply(200, R"({"ok":true,"save":{"unlocked_pack_ids":[],"active_pack_ids":[" Starter_Sun","starter-sun",""],
        "discovered_image_paths":["d/1.png"],"completed_level_ids":[1,"2"],"gallery_slots":"6"}})");
    EXPECT_EQ(game.saved_unlocked_pack_ids, Paths{});
    EXPECT_EQ(game.saved_active_pack_ids, Paths{"starter-sun"});
    EXPECT_FALSE(pack("owned")->unlocked) << "downloaded packs are locked until a library sync";
    EXPECT_TRUE(pack("default")->unlocked && pack("starter-sun")->unlocked);
    EXPECT_TRUE(pack("starter-sun")->active);
    EXPECT_EQ(game.discovered_image_paths, Paths{"d/1.png"});
    EXPECT_TRUE(game._is_level_completed(1) && game._is_level_completed(2));
    EXPECT_EQ(game.completed_level_ids.size(), 2u);
    EXPECT_EQ(game.gallery_slots, 6);
}

// Slots bought past the unlimited count reach another device as they were bought; a count at
// the top of the range stays there.
TEST_F(Library, BoughtGallerySlotsLoadBackAsBought) {
    struct Case {
        int slots_before;
        int amount;
        int loaded;
    };
    // 9999 and 10 give 10009, so the count is not cut back to the unlimited mark. INT_MAX - 1 and
    // 10 would overflow an int, and the sum stops at INT_MAX.
    const Case cases[] = {{9999, 10, 10009}, {INT_MAX - 1, 10, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slots_before);
        game.gallery_slots = c.slots_before;
        game._on_buy_gallery_slots(c.amount);
        // Buying uploads the save by itself. That request has to be answered before the load below
        // can use the channel.
        drain();
        const std::string uploaded = game._qw_build_save_payload().dump();
        // Overwritten so that the expected count can only come out of the loaded save.
        game.gallery_slots = 3;
        game._qw_download_cloud_save();
        reply(200, R"({"ok":true,"save":)" + uploaded + "}");
        EXPECT_EQ(game.gallery_slots, c.loaded);
        drain();
    }
}

// A member of the wrong type keeps this device's value and a number out of range is clamped;
// either way nothing goes back up.
TEST_F(Library, ADamagedCloudSaveLosesNoLocalProgress) {
    make("server_packs/owned/o.png");
    struct Case {
        const char* save;
        std::function<void()> check;
    };
    // A list is taken whole or not at all: one bad element in "[5,{}]" keeps all four local
    // levels. Numbers are treated differently. One below its range moves to the lowest allowed
    // value, so a level of -5 becomes 1, while a value that is no number leaves the local one.
    const Case cases[] = {
        {R"({"completed_level_ids":"oops"})", [&] { EXPECT_EQ(game.completed_level_ids.size(), 4u); }},
        {R"({"completed_level_ids":[5,{}]})", [&] { EXPECT_EQ(game.completed_level_ids.size(), 4u); }},
        {R"({"unlocked_pack_ids":null,"active_pack_ids":null})",
         [&] {
             EXPECT_EQ(game.saved_unlocked_pack_ids, Paths{"owned"});
             EXPECT_TRUE(pack("owned")->unlocked && pack("owned")->active);
         }},
        {R"({"unlocked_pack_ids":["owned",null]})", [&] { EXPECT_TRUE(pack("owned")->unlocked); }},
        {R"({"discovered_image_paths":3,"saved_gallery_paths":[1,2]})",
         [&] {
             EXPECT_EQ(game.discovered_image_paths, (Paths{"d/1.png", "d/2.png"}));
             EXPECT_EQ(game.saved_gallery_paths, Paths{"d/1.png"});
         }},
        {R"({"current_level":-5,"gallery_slots":-1,"debt_balance":-30})",
         [&] {
             EXPECT_EQ(game.current_level, 1);
             EXPECT_EQ(game.gallery_slots, 3) << "never fewer places than a new player's";
             EXPECT_EQ(game.debt_balance, 0);
         }},
        {R"({"current_level":"high","level":true,"money":{},"gallery_slots":[9]})",
         [&] {
             EXPECT_EQ(game.current_level, 12);
             EXPECT_EQ(game.money, 50);
             EXPECT_EQ(game.gallery_slots, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        // Every field is put back for each row, because a row may have changed fields that the
        // next one expects untouched.
        game.current_level = 12;
        game.money = 50;
        game.debt_balance = 8;
        game.saved_unlocked_pack_ids = {"owned"};
        game.saved_active_pack_ids = {"owned"};
        game.discovered_image_paths = {"d/1.png", "d/2.png"};
        game.saved_gallery_paths = {"d/1.png"};
        game.completed_level_ids = {LevelEntry{1}, LevelEntry{2}, LevelEntry{3}, LevelEntry{4}};
        game.gallery_slots = 5;
        // The pack lists take effect in the registry through a scan, so it has to follow their
        // reset.
        game._scan_background_images();
        game._qw_download_cloud_save();
        const std::size_t sent = http.sent.size();
        reply(200, std::string(R"({"ok":true,"save":)") + c.save + "}");
        c.check();
        EXPECT_EQ(http.sent.size(), sent);
        // What was kept or clamped is also what the progress file holds.
        EXPECT_EQ(stored_level(), game.current_level);
    }
    EXPECT_EQ(game.last_message, "Cloud save loaded; its damaged parts were kept from this device.");
}

// What this game uploads must load back whole on another device, texts among the cleared levels
// included: none of it counts as damaged.
TEST_F(Library, ASaveThisGameWroteLoadsBackWhole) {
    // Holds a number, a text that looks like one and a text that does not, which are the three
    // forms a cleared level can have.
    game.completed_level_ids = {LevelEntry{3}, LevelEntry{std::string("7")}, LevelEntry{std::string("bonus")}};
    game.current_level = 9;
    const std::string uploaded = game._qw_build_save_payload().dump();
    // Emptied, so that the comparison at the end cannot be met by values that were still there.
    game.completed_level_ids.clear();
    game.current_level = 1;
    game._qw_download_cloud_save();
    reply(200, R"({"ok":true,"save":)" + uploaded + "}");
    EXPECT_EQ(game.last_message, "Cloud save loaded.");
    EXPECT_EQ(game.current_level, 9);
    // The level stored as the text "7" comes back as a number, and "bonus" stays text. Both name
    // the same levels as before.
    EXPECT_EQ(game.completed_level_ids,
              (std::vector<LevelEntry>{LevelEntry{3}, LevelEntry{7}, LevelEntry{std::string("bonus")}}));
}

// --- Start-up ---

bool is_upload(const engine::HttpRequest& r) { return r.method == HttpMethod::Post && r.url.ends_with("/save"); }

// Only the player's own changes send the cloud save; writes that follow start-up, level starts
// and service answers keep a newer cloud copy from another device.
TEST_F(Library, OnlyThePlayersOwnChangesUpload) {
    make("content/image_packs/ocean/o.png");
    make("server_packs/ready/r.png");
    game.saved_unlocked_pack_ids = {"ready"};
    game._scan_background_images();
    game.current_level = 5;
    struct Case {
        const char* name;
        std::function<void()> act;
        bool uploads;
    };
    // All rows run on one controller and build on its state. The rows expected to upload are those
    // where the player acts, including the answer to a purchase the player asked for. The others
    // write progress as a consequence of something else.
    const Case cases[] = {
        {"a level start", [&] { game._start_level(6); }, false},
        {"Next and Redo", [&] { game._on_level_up(); game._on_restart(); }, false},
        {"a library answer that unlocks", [&] { occupy("library"); answer_library(R"([{"slug":"ready","owned":true}])"); }, false},
        {"a catalog answer", [&] { occupy("packs"); reply(200, R"({"ok":true,"packs":[{"slug":"ocean","owned":true}]})"); }, false},
        {"a pack installed", [&] { game._qw_install_pack_zip("fresh", zip({{"f.png", "F"}})); finish_unpack(); }, false},
        {"a cloud save loaded", [&] { game._qw_download_cloud_save(); reply(200, R"({"ok":true,"save":{"current_level":4}})"); }, false},
        {"a cleared level", [&] { game._complete_level(); }, true},
        {"a pack toggled", [&] { game._on_toggle_pack_pressed("ocean"); }, true},
        {"an image saved to the gallery",
         [&] {
             // Saving to the gallery works on the image now shown, so the row has to name one
             // first.
             game.current_level_image_path = "content/image_packs/default/d.png";
             game._on_save_current_image_pressed();
         },
         true},
        {"gallery slots bought", [&] { game._on_buy_gallery_slots(2); }, true},
        {"a purchase answered", [&] { occupy("purchase_pack"); reply(200, R"({"ok":true,"status":"paid","pack":{"slug":"ocean"}})"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An upload is refused while the channel is busy. Without an idle channel a row could seem
        // not to upload when it merely could not.
        drain();
        const std::size_t before = http.sent.size();
        c.act();
        bool uploaded = false;
        // Checks all requests since the action, as the upload need not be the last one sent.
        for (std::size_t i = before; i < http.sent.size(); ++i) uploaded = uploaded || is_upload(http.sent[i].request);
        EXPECT_EQ(uploaded, c.uploads) << game.last_message;
    }
}

// A newer cloud save from another device (level 42) outlives every start and sign-in on this
// device until the player changes something here.
TEST_F(ServiceTest, ACloudSaveFromAnotherDeviceSurvivesStartsAndSignIns) {
    std::vector<std::string> uploads;
    // Collects the uploaded bodies from the given position on, so each phase is scanned from its
    // own start.
    const auto note_uploads = [&](std::size_t from) {
        for (std::size_t i = from; i < http.sent.size(); ++i)
            if (is_upload(http.sent[i].request)) uploads.push_back(http.sent[i].request.body);
    };
    // Answers the library with an owned pack to download, its archive and the catalog.
    const auto answer_everything = [&](Main& run) {
        // Takes the controller as a parameter, since the fixture's game and the restarted one are
        // driven in turn over the same client. The count of ten bounds a chain of requests that
        // would not end.
        for (int i = 0; i < 10 && !run.qw_pending_request.empty(); ++i) {
            // Copied before the reply, because delivering an answer can send the next request and
            // change what last() returns.
            const std::string url = http.last().url;
            if (url.ends_with("/me/library"))
                reply(200, R"({"ok":true,"owned_packs":[{"slug":"store_pack","owned":true}]})");
            else if (url.find("/download/pack") != std::string::npos)
                reply(200, "not an archive");
            else if (url.find("/packs") != std::string::npos)
                reply(200, R"({"ok":true,"packs":[{"slug":"store_pack","owned":true}]})");
            else
                reply(200, R"({"ok":true})");
            // The unpack belongs to the controller being driven, so the fixture's own helpers for
            // its game cannot finish it. The archive text is unusable, which leaves the pack owned
            // but without images.
            if (run.qw_unpack_job.valid()) {
                run.qw_unpack_job.wait();
                run._qw_poll_pack_unpack();
            }
        }
    };

    // Written before start-up, which reads it and so begins signed in with a library sync.
    write_file(Main::QW_ACCOUNT_PATH, R"({"token":"T","email":"a@b.c","cloud_save_checked":true})");
    game._on_startup();
    end_frame();
    EXPECT_EQ(http.sent.at(0).request.url, std::string(API) + "/me/library") << "the start-up's sync goes out";
    answer_everything(game);
    note_uploads(0);

    // A restart, then a sign-in on a new account file.
    Main again(platform);
    // The second controller uses the same files and platform, as the game would after being closed
    // and opened again.
    again._on_startup();
    deferred.run();
    std::size_t from = http.sent.size();
    answer_everything(again);
    note_uploads(from);
    again._qw_logout();
    reply(200, R"({"ok":true})");
    // The handler is called directly, so the tag of the answered request is filled in by hand to
    // match a real login.
    again.qw_answered_request = "login";
    again._qw_handle_login_response(nlohmann::ordered_json::parse(R"({"ok":true,"token":"U","user":{"email":"a@b.c"}})"));
    from = http.sent.size();
    answer_everything(again);
    note_uploads(from);
    // Neither the starts nor the sign-in, nor any of the answers after them, may have sent this
    // device's progress.
    EXPECT_EQ(uploads, std::vector<std::string>{});

    from = http.sent.size();
    // The counterpart to the check above: it shows that uploads do work in this state, so the
    // empty list was no accident of a busy or signed-out channel.
    again._complete_level();
    note_uploads(from);
    EXPECT_EQ(uploads.size(), 1u) << "the player's own cleared level goes up";
}

}  // namespace
}  // namespace kelbix::testing
