/*
 * Runs the account and register screens through the driver's text commands and compares the texts
 * they show. A single session goes from the account screen through a refused sign-in to the
 * register screen and back, so each step relies on the state left by the one before. Later
 * expectations are edited copies of the first list, which means a line added to that screen also
 * shifts the positions used for the edits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/driver/driver.h"
#include "tests/apps/driver_folders.h"
#include "tests/apps/ui_tree.h"

namespace kelbix {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using testing::shown_texts;

// An offline run: a content folder with the default pack and an empty player folder.
class AccountScreensDriver : public testing::DriverFolderTest {
protected:
    AccountScreensDriver() : DriverFolderTest("kelbix-account-driver") {}
    // The single picture in the default folder makes the one pack that the library lines count as
    // unlocked and active.
    void SetUp() override {
        ASSERT_FALSE(root.empty());
        write_picture_stub("default/a.png");
    }
};

TEST_F(AccountScreensDriver, AccountScreenThroughClicksAndTyping) {
    Driver d(options());
    ASSERT_TRUE(d.setup_error().empty()) << d.setup_error();

    ASSERT_EQ(d.execute("click Account")["ok"], true);
    const std::vector<std::string> account = {
        "Quarrow",
        "Guest",
        "Playing offline with bundled starter packs.",
        "Server\nServer: /quarrow/api/v1\nConnection: Offline/local mode\nRoute mode: clean URL",
        "Test",
        "Store",
        "Sign In\nUse one Quarrow account across all games. Purchased packs sync anywhere you are logged in.",
        "Sign In",
        "Create Account",
        "Library\nPacks unlocked: 1\nPacks active: 1\nGallery: 0 / 3 saved\nCompleted images discovered: 0",
        "Diagnostics\nLast URL: No request yet",
        "Close",
    };
    EXPECT_EQ(shown_texts(d, "ContentMenu"), account);

    // The typed values reach the sign-in, which refuses only for want of a client.
    ASSERT_EQ(d.execute("type Email  bob@example.com")["ok"], true);
    ASSERT_EQ(d.execute("type Password hunter22")["ok"], true);
    std::vector<std::string> typed = account;
    // Position 7 is the "Sign In" button, right after the form's heading, so both typed values
    // land between them. The address keeps the second of the two spaces typed after "Email", and
    // the eight letters of the password show as eight bullets.
    typed.insert(typed.begin() + 7, {" bob@example.com", "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"});
    EXPECT_EQ(shown_texts(d, "ContentMenu"), typed);
    ASSERT_EQ(d.execute("click Sign In")["ok"], true);
    const ordered_json state = d.execute("state");
    EXPECT_EQ(state["message"], "Quarrow client is not ready.");
    // The stored address has lost the leading space that the input still showed.
    EXPECT_EQ(state["qw_email"], "bob@example.com");

    // The register screen takes the form over, the password hidden in both fields.
    ASSERT_EQ(d.execute("click Create Account")["ok"], true);
    d.execute("advance 0.1");
    const std::vector<std::string> reg = shown_texts(d, "ContentMenu");
    // Checked with an assertion that ends the test, because the ranges below would reach past the
    // end of a shorter list.
    ASSERT_GE(reg.size(), 7u);
    EXPECT_EQ(reg[0], "Create Account");
    EXPECT_EQ(std::vector<std::string>(reg.begin() + 3, reg.begin() + 6),
              (std::vector<std::string>{"bob@example.com", "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022",
                                        "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"}));
    EXPECT_EQ(std::vector<std::string>(reg.end() - 3, reg.end()),
              (std::vector<std::string>{"Create", "Back", "Close"}));

    ASSERT_EQ(d.execute("click Back")["ok"], true);
    d.execute("advance 0.1");
    // Two things differ from the first view: the connection line and the address in the form. No
    // bullets are expected, so the password does not come back with the address.
    std::vector<std::string> back = account;
    back[3] = "Server\nServer: /quarrow/api/v1\nConnection: Signing in...\nRoute mode: clean URL";
    back.insert(back.begin() + 7, "bob@example.com");
    EXPECT_EQ(shown_texts(d, "ContentMenu"), back) << "the form keeps the address tried";
}

}  // namespace
}  // namespace kelbix
