// The keyboard through the driver's `key` and `text`, which take the window's event path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/driver/driver.h"
#include "engine/render/png_file.h"
#include "tests/apps/driver_folders.h"
#include "tests/apps/ui_tree.h"

namespace kelbix {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using testing::find_ui_node;

// The focused control in a `ui` tree, or null.
const ordered_json* focused_node(const ordered_json& node) {
    // The node is tested before its children, depth first. The result points into the tree passed
    // in, so the caller must keep that tree alive while using it.
    if (node.value("focused", false)) return &node;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (const ordered_json* f = focused_node(c)) return f;
    return nullptr;
}

// What names the focused control: an input's placeholder, a button's text; empty for none.
std::string focused_label(Driver& d) {
    // The answer is held in a local because the pointer found below points into it; the label is
    // copied out before the local goes.
    const ordered_json r = d.execute("ui");
    const ordered_json* f = focused_node(r["ui"]);
    if (f == nullptr) return {};
    // The placeholder comes first because an input's text is whatever has been typed so far, which
    // could not identify the field.
    return f->contains("placeholder") ? (*f)["placeholder"].get<std::string>() : (*f)["text"].get<std::string>();
}

// The shown text of the visible input with this placeholder.
std::string input_text(Driver& d, const std::string& placeholder) {
    const ordered_json r = d.execute("ui");
    // A walk with its own stack of pointers into `r`. The last child pushed is looked at first, so
    // of two sibling inputs with the same placeholder the later one answers.
    std::vector<const ordered_json*> stack{&r["ui"]};
    while (!stack.empty()) {
        const ordered_json* n = stack.back();
        stack.pop_back();
        if (n->value("placeholder", "") == placeholder) return n->value("text", "");
        if (n->contains("children"))
            for (const auto& c : (*n)["children"]) stack.push_back(&c);
    }
    // Differs from the empty string, so a missing input cannot pass for an empty field.
    return "<no such input>";
}

// An answer without an "ok" member counts as a refusal.
bool ok(const ordered_json& answer) { return answer.value("ok", false); }

// The bullet takes several bytes in UTF-8, so it is appended as a string n times rather than built
// by the fill constructor for a single char.
std::string bullets(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\u2022";
    return out;
}

// Each test starts with one real picture in the default pack, written before any driver is made.
class KeyboardDriver : public testing::DriverFolderTest {
protected:
    KeyboardDriver() : DriverFolderTest("kelbix-keyboard-driver") {}
    void SetUp() override {
        ASSERT_FALSE(root.empty());
        ASSERT_TRUE(engine::PngFile::write(*engine::Image::make(2, 1, std::vector<std::uint8_t>(8, 255)), image));
    }

    // The base class is constructed before this member, so its folders can be used here.
    const std::string image = pack_file("default/a.png");
};

TEST_F(KeyboardDriver, SignInFormByKeyboardAlone) {
    Driver d(options());
    ASSERT_TRUE(d.setup_error().empty()) << d.setup_error();
    ASSERT_TRUE(ok(d.execute("click Account")));
    // With nothing focused, the first Tab below starts from the beginning of the reading order.
    EXPECT_EQ(focused_label(d), "") << "a click leaves no focus behind";

    // The screen's reading order: the server card's buttons, then the form.
    for (const char* expected : {"Test", "Store", "Email"}) {
        ASSERT_TRUE(ok(d.execute("key Tab")));
        EXPECT_EQ(focused_label(d), expected);
    }
    ASSERT_TRUE(ok(d.execute("text bob@example.com")));
    ASSERT_TRUE(ok(d.execute("key Tab")));
    EXPECT_EQ(focused_label(d), "Password");
    ASSERT_TRUE(ok(d.execute("text hunter 22")));

    EXPECT_EQ(input_text(d, "Email"), "bob@example.com");
    // "hunter 22" is nine characters with its space, hence nine bullets. The space also shows that
    // `text` takes the rest of the line as one string.
    EXPECT_EQ(input_text(d, "Password"), bullets(9));
    // Searches the whole tree, not just the one field, so the typed password may not turn up under
    // any other key either.
    EXPECT_EQ(d.execute("ui").dump().find("hunter"), std::string::npos);

    // Offline, the sign-in gets as far as the request, which has no client to go through.
    ASSERT_TRUE(ok(d.execute("key Return")));
    const ordered_json state = d.execute("state");
    EXPECT_EQ(state["message"], "Quarrow client is not ready.");
    EXPECT_EQ(state["qw_email"], "bob@example.com");
}

TEST_F(KeyboardDriver, EnterWalksTheRegisterFormAndCreatesFromTheLastField) {
    Driver d(options());
    ASSERT_TRUE(ok(d.execute("click Account")));
    ASSERT_TRUE(ok(d.execute("click Create Account")));
    d.execute("advance 0.1");
    ASSERT_TRUE(ok(d.execute("key Tab")));
    // Taken after the form is open and compared in each round below, so the test does not depend
    // on what the message says at this point.
    const ordered_json before = d.execute("state")["message"];
    struct Field {
        const char* placeholder;
        const char* typed;
    };
    // In the order Return visits them. The second password has a zero in place of the "o", so the
    // final Return ends at the mismatch message.
    const Field fields[] = {
        {"Display name", "Ann"},
        {"Email", "ann@example.com"},
        {"Password \u2014 at least 8 characters", "longpassword"},
        {"Confirm password", "longpassw0rd"},
        {"Birthday for age-restricted packs, YYYY-MM-DD", "2000-01-31"},
    };
    // Each round checks where the focus is, types, and presses Return, which moves to the next
    // field. Only the fifth Return, on the birthday, submits the form and changes the message.
    for (const Field& f : fields) {
        EXPECT_EQ(focused_label(d), f.placeholder);
        EXPECT_EQ(d.execute("state")["message"], before) << f.placeholder << ": nothing sent before the last field";
        ASSERT_TRUE(ok(d.execute(std::string("text ") + f.typed)));
        ASSERT_TRUE(ok(d.execute("key Return")));
    }
    EXPECT_EQ(d.execute("state")["message"], "Passwords do not match.");
}

TEST_F(KeyboardDriver, EscapeClosesThePreviewThenTheMenu) {
    Driver d(options());
    // Puts the picture straight into the gallery's list, so no level has to be played. It is done
    // before Gallery is clicked, so the screen opens with a View button.
    d.main().saved_gallery_paths = {image};
    ASSERT_TRUE(ok(d.execute("click Gallery")));
    ASSERT_TRUE(ok(d.execute("click View")));
    // Asks for a new tree on every call, since each key press can change what is open. Only the
    // null test outlives the temporary tree.
    auto shown = [&d](const char* name) { return find_ui_node(d.execute("ui")["ui"], name) != nullptr; };
    ASSERT_TRUE(shown("ImagePreview"));

    // Tab stays on the preview, whose one control is its Close; Enter presses it.
    ASSERT_TRUE(ok(d.execute("key Shift+Tab")));
    // Unlike in `shown`, the tree is kept, because `preview` and `focused` both point into it.
    const ordered_json tree = d.execute("ui")["ui"];
    const ordered_json* preview = find_ui_node(tree, "ImagePreview");
    ASSERT_NE(preview, nullptr);
    const ordered_json* focused = focused_node(*preview);
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ((*focused)["text"], "Close");
    ASSERT_TRUE(ok(d.execute("key Return")));
    EXPECT_FALSE(shown("ImagePreview"));
    EXPECT_TRUE(shown("ContentMenu"));

    ASSERT_TRUE(ok(d.execute("click View")));
    struct Step {
        bool preview;
        bool menu;
    };
    // The first Escape closes the preview and leaves the menu, the second closes the menu, and the
    // third is still accepted with nothing left to close.
    const Step steps[] = {{false, true}, {false, false}, {false, false}};
    for (const Step& s : steps) {
        ASSERT_TRUE(ok(d.execute("key Escape")));
        EXPECT_EQ(shown("ImagePreview"), s.preview);
        EXPECT_EQ(shown("ContentMenu"), s.menu);
    }
}

TEST_F(KeyboardDriver, KeysEditTheFocusedFieldAndTextIsKeptExactly) {
    Driver d(options());
    ASSERT_TRUE(ok(d.execute("click Account")));
    while (focused_label(d) != "Email") ASSERT_TRUE(ok(d.execute("key Tab")));

    struct Step {
        const char* command;
        const char* text_after;
    };
    const Step steps[] = {
        {"text  a \u00e9b ", " a \u00e9b "},
        {"key Home", " a \u00e9b "},
        {"key Delete", "a \u00e9b "},
        {"key End", "a \u00e9b "},
        {"key Backspace", "a \u00e9b"},
        {"key Left", "a \u00e9b"},
        {"key Backspace", "a b"},
        {"key Right", "a b"},
        {"text !", "a b!"},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(ok(d.execute(s.command))) << s.command;
        EXPECT_EQ(input_text(d, "Email"), s.text_after) << s.command;
    }
    EXPECT_EQ(input_text(d, "Password"), "") << "typing went to the focused field only";
}

TEST_F(KeyboardDriver, KeyAndTextRefuseWhatTheyCannotSend) {
    Driver d(options());
    struct Case {
        const char* command;
        const char* error;  // null: accepted
    };
    // Key names are case-sensitive, and a modifier needs a key after it. `key` takes exactly one
    // name, so two words get the usage message, as does a command with no argument.
    const Case cases[] = {
        {"key Tab", nullptr},          {"key Shift+Tab", nullptr},    {"key Return", nullptr},
        {"key Escape", nullptr},       {"key Backspace", nullptr},    {"key Delete", nullptr},
        {"key F13", "unknown key: F13"}, {"key tab", "unknown key: tab"}, {"key Shift+", "unknown key: Shift+"},
        {"key", "usage: key NAME"},    {"key Tab Tab", "usage: key NAME"}, {"text", "usage: text STRING"},
    };
    for (const Case& c : cases) {
        const ordered_json r = d.execute(c.command);
        EXPECT_EQ(ok(r), c.error == nullptr) << c.command;
        if (c.error != nullptr) {
            EXPECT_EQ(r["error"], c.error) << c.command;
        }
    }

    // `d` is still alive here, so this driver gets a user folder of its own and the two do not
    // share saved files.
    DriverOptions rules_only = options();
    rules_only.no_display = true;
    rules_only.user_dir = root + "/rules-only";
    fs::create_directories(rules_only.user_dir);
    Driver bare(rules_only);
    for (const char* command : {"key Tab", "text a"})
        EXPECT_EQ(bare.execute(command)["error"], "no interface in this run") << command;
}

}  // namespace
}  // namespace kelbix
