// The library, the store, pack downloads and the cloud save against the reference service on
// 127.0.0.1, with the real curl client.
#include <algorithm>

#include "apps/quarrow_devserver/calendar_date.h"
#include "game/progress_file.h"
#include "tests/e2e/online_fixture.h"

namespace kelbix::testing {
namespace {

using Paths = std::vector<std::string>;

bool holds(const Paths& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The service is up before a test body begins, because register_elsewhere and own call it directly
// and launch takes its origin from it.
class LibraryOnline : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        start_service();
    }
    // Owns `slug` through the store from outside the game: a free pack at once, a paid one
    // through its checkout page.
    void own(const std::string& token, const std::string& slug) {
        const auto bought = call("POST", api("/purchase/pack"), {{"pack_slug", slug}}, token);
        // A failed ASSERT leaves only this helper; the test goes on, already marked as failed.
        ASSERT_TRUE(bought && bought->status == 200) << (bought ? bought->body : "no answer");
        const auto answer = ordered_json::parse(bought->body);
        // An answer without checkout_url means the pack was granted at once, as for the free ones.
        if (answer.contains("checkout_url")) pay(answer["checkout_url"]);
    }
    // The Pay button of a checkout page: a form POST to the page's address followed by "/pay".
    void pay(const std::string& checkout_url) {
        // Cuts the scheme, host and port off the address, which leaves /quarrow/checkout/ and what
        // follows for the client to post to. No token goes with the form, so the address alone has
        // to identify the purchase.
        const std::string path = checkout_url.substr(service->origin().size());
        ASSERT_EQ(path.rfind("/quarrow/checkout/", 0), 0u) << checkout_url;
        httplib::Client browser("127.0.0.1", service->port());
        const auto paid = browser.Post(path + "/pay", "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(paid && paid->status == 200);
    }
    // Lets the start-up request finish before signing in, then waits until the requests and
    // downloads that follow are through. The checks are EXPECT because ASSERT works only in
    // functions that return void.
    Device& signed_in(const std::string& user, const std::string& email) {
        Device& device = launch(user);
        EXPECT_TRUE(device.wait_idle());
        device.sign_in(email, "password123");
        EXPECT_TRUE(device.wait_idle());
        EXPECT_FALSE(device.game().qw_token.empty());
        return device;
    }
    // The shared empty pack gives the reference something to point at when the id is unknown, so
    // the test reports the missing id and carries on instead of dereferencing null.
    static const ImagePack& pack(Device& d, const std::string& id) {
        static const ImagePack none;
        const ImagePack* found = d.game()._get_pack(id);
        EXPECT_TRUE(found) << id;
        return found ? *found : none;
    }
    // Null stands for no stored save: a call without an answer gives null, and so does an object
    // without the key, since operator[] on a mutable object adds it as null.
    ordered_json cloud_copy(const std::string& token) {
        const auto result = call("GET", api("/save?app_slug=kelbix"), {}, token);
        return result ? ordered_json::parse(result->body, nullptr, false)["save"] : ordered_json();
    }
};

TEST_F(LibraryOnline, SignInDownloadsOwnedPacksOneAtATimeAndTheBackgroundsFollow) {
    const std::string token = register_elsewhere("ann@example.com", "1990-01-01");
    own(token, "sky");
    own(token, "sea");

    Device& device = signed_in("player", "ann@example.com");
    // wait_idle records the peak across the start, the sign-in and the two pack downloads, so 1
    // means that it never saw two requests overlap.
    EXPECT_EQ(device.most_in_flight, 1);
    EXPECT_TRUE(device.game().qw_download_queue.empty());
    for (const char* file : {"server_packs/sky/a.png", "server_packs/sky/sub/b.png", "server_packs/sea/c.png",
                             "downloads/sky.zip", "downloads/sea.zip"})
        EXPECT_TRUE(fs::exists(device.user_file(file))) << file;
    for (const char* id : {"sky", "sea"}) {
        EXPECT_TRUE(pack(device, id).unlocked && pack(device, id).active) << id;
        EXPECT_TRUE(holds(device.game().saved_unlocked_pack_ids, id)) << id;
        EXPECT_TRUE(holds(device.game().saved_active_pack_ids, id)) << id;
    }
    // Path order rather than purchase order: sea precedes sky although sky was bought first. The
    // default pack's d.png is absent, so the server packs have taken over the backgrounds.
    const Paths expected = {device.user_file("server_packs/sea/c.png"), device.user_file("server_packs/sky/a.png"),
                            device.user_file("server_packs/sky/sub/b.png")};
    EXPECT_EQ(device.game().background_image_paths, expected);
    EXPECT_TRUE(holds(expected, device.game().current_level_image_path)) << device.game().current_level_image_path;
    EXPECT_TRUE(cloud_copy(token).is_null()) << "a sign-in uploads nothing before a load or \"Save Now\"";
    device.game()._qw_upload_cloud_save();
    ASSERT_TRUE(device.wait_idle());
    EXPECT_EQ(device.game().qw_last_status, "Cloud save updated");
    const ordered_json copy = cloud_copy(token);
    ASSERT_TRUE(copy.is_object()) << copy.dump();
    EXPECT_TRUE(holds(copy["active_pack_ids"].get<Paths>(), "sea")) << copy.dump();
}

TEST_F(LibraryOnline, CheckoutPaidInTheBrowserUnlocksAtTheNextSync) {
    register_elsewhere("bo@example.com", "1990-01-01");
    Device& device = signed_in("player", "bo@example.com");
    ASSERT_FALSE(pack(device, "gold").unlocked);
    EXPECT_EQ(pack(device, "gold").price_label, "$1.99") << "from the catalog";

    // The result is false because asking for a paid pack does not unlock it; the call only leads
    // to a checkout page, whose address ends up in opened_urls.
    EXPECT_FALSE(device.game()._purchase_pack(*device.game()._get_pack("gold")));
    ASSERT_TRUE(device.wait_idle());
    ASSERT_EQ(device.os.opened_urls.size(), 1u);
    EXPECT_EQ(device.game().last_message, "Checkout opened. Sync library after purchase.");
    EXPECT_FALSE(pack(device, "gold").unlocked);

    // Payment passes between the browser and the service alone; the game learns of it by asking
    // for the library again.
    pay(device.os.opened_urls[0]);
    device.game()._qw_sync_library();
    ASSERT_TRUE(device.wait_idle());
    EXPECT_TRUE(pack(device, "gold").unlocked && pack(device, "gold").active);
    EXPECT_TRUE(fs::exists(device.user_file("server_packs/gold/g.png")));

    device.game()._qw_purchase_pack("gold");
    ASSERT_TRUE(device.wait_idle());
    EXPECT_EQ(device.os.opened_urls.size(), 1u) << "owned already: no checkout";
    EXPECT_TRUE(pack(device, "gold").unlocked && pack(device, "gold").active);
    EXPECT_EQ(device.game().qw_last_status, "Cloud save updated")
        << "a purchase is the player's own change: its write uploads, and its sync is refused";
}

TEST_F(LibraryOnline, AYoungPlayerSeesGrownUpPacksLockedAndCannotBuyThem) {
    // Counted back from the current year so the player stays a child whenever the test runs: in
    // 2030 the birthday would be 2020-06-01, an age of 9 or 10, below the pack's min_age of 18.
    register_elsewhere("kid@example.com", std::to_string(quarrow::CalendarDate::today_utc().year - 10) + "-06-01");
    Device& device = signed_in("player", "kid@example.com");
    EXPECT_FALSE(pack(device, "grown").unlocked);

    // The grown pack is marked Free, so its price cannot be what stops the purchase; the refusal
    // is the service's 403, which the game has to pass on.
    device.game()._qw_purchase_pack("grown");
    ASSERT_TRUE(device.wait_idle());
    EXPECT_EQ(device.game().qw_last_http_code, 403);
    EXPECT_EQ(device.game().last_message.rfind("HTTP 403: ", 0), 0u) << device.game().last_message;
    EXPECT_FALSE(pack(device, "grown").unlocked);
    EXPECT_FALSE(fs::exists(device.user_file("server_packs/grown")));
}

TEST_F(LibraryOnline, CloudSaveTravelsBetweenTwoDevices) {
    const std::string token = register_elsewhere("cy@example.com", "1990-01-01");
    own(token, "sky");
    Device& phone = signed_in("phone", "cy@example.com");
    phone.game().money = 321;
    phone.game().gallery_slots = 7;
    phone.game().completed_level_ids = {LevelEntry{1}, LevelEntry{2}};
    phone.game()._start_level(3);
    ASSERT_TRUE(phone.wait_idle());
    EXPECT_TRUE(cloud_copy(token).is_null()) << "a level start is no progress to send";
    phone.game()._complete_level();
    ASSERT_TRUE(phone.wait_idle());
    EXPECT_EQ(cloud_copy(token)["current_level"], 3);
    // Taken after the level is completed, since completing it may change the 321 set above.
    const int money = phone.game().money;
    EXPECT_EQ(cloud_copy(token)["money"], money);

    // Signing in on a second device, with its downloads and writes, leaves the cloud copy alone,
    // and so does its next start.
    Device& desktop = signed_in("desktop", "cy@example.com");
    EXPECT_EQ(cloud_copy(token)["current_level"], 3);
    quit(desktop);
    Device& desktop_again = launch("desktop");
    ASSERT_TRUE(desktop_again.wait_idle());
    EXPECT_EQ(cloud_copy(token)["money"], money);

    // The load is requested explicitly. Level 3 joins 1 and 2 in the completed list because the
    // phone finished it before its upload.
    desktop_again.game()._qw_download_cloud_save();
    ASSERT_TRUE(desktop_again.wait_idle());
    EXPECT_EQ(desktop_again.game().current_level, 3);
    EXPECT_EQ(desktop_again.game().money, money);
    EXPECT_EQ(desktop_again.game().gallery_slots, 7);
    EXPECT_EQ(desktop_again.game().completed_level_ids,
              (std::vector<LevelEntry>{LevelEntry{1}, LevelEntry{2}, LevelEntry{3}}));
    EXPECT_TRUE(pack(desktop_again, "sky").unlocked && pack(desktop_again, "sky").active);

    // A save written by another build: past the last level, and a pack list that is no list.
    const ordered_json odd = {{"app_slug", "kelbix"},
                              {"save", {{"current_level", 250}, {"unlocked_pack_ids", "sky"}, {"money", 5}}}};
    ASSERT_EQ(call("POST", api("/save"), odd, token)->status, 200);
    desktop_again.game()._qw_download_cloud_save();
    ASSERT_TRUE(desktop_again.wait_idle());
    // Each field is judged by itself: 250 is brought down to 200, money 5 is taken as it is, and
    // the string "sky" is passed over in favour of the local list.
    EXPECT_EQ(desktop_again.game().current_level, 200);
    EXPECT_EQ(desktop_again.game().money, 5);
    // Reads the save file from disk, to show that the corrected 200 was stored and not just held
    // in memory.
    const auto progress = ProgressFile::parse(
        desktop_again.host->platform().files->read_text(desktop_again.user_file(Main::SAVE_FILE_NAME)).value_or(""));
    ASSERT_TRUE(progress);
    EXPECT_EQ(std::get<std::int64_t>(*progress->get("progress", "level")), 200);
    EXPECT_EQ(cloud_copy(token)["current_level"], 250) << "a loaded save is not sent back";
    EXPECT_TRUE(pack(desktop_again, "sky").unlocked) << "a pack list that is no list keeps this device's";
    EXPECT_EQ(desktop_again.game().last_message, "Cloud save loaded; its damaged parts were kept from this device.");
}

}  // namespace
}  // namespace kelbix::testing
