// What the game tells the window between frames.
#include <gtest/gtest.h>

#include "apps/driver/driver.h"
#include "engine/app/app_hooks.h"
#include "tests/apps/ui_tree.h"

namespace kelbix::testing {
namespace {

const nlohmann::ordered_json* find_input(const nlohmann::ordered_json& node) {
    if (node.value("type", "") == "TextInput") return &node;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (const auto* f = find_input(c)) return f;
    return nullptr;
}

// The system's text input (a phone's keyboard) must be on exactly while a text field has the
// focus; without it a desktop window receives key presses but no typed text.
TEST(GameHostHooks, TextInputIsWantedExactlyWhileAVisibleFieldHasTheFocus) {
    Driver driver(DriverOptions{});
    ASSERT_TRUE(driver.setup_error().empty()) << driver.setup_error();
    engine::AppHooks hooks;
    driver.host().attach(hooks);
    ASSERT_TRUE(hooks.wants_text_input);
    EXPECT_FALSE(hooks.wants_text_input());

    ASSERT_TRUE(driver.execute("click Account")["ok"].get<bool>());
    EXPECT_FALSE(hooks.wants_text_input()) << "a shown field without the focus";
    const nlohmann::ordered_json tree = driver.execute("ui")["ui"];
    const auto* input = find_input(tree);
    ASSERT_NE(input, nullptr);
    const auto rect = (*input)["rect"];
    const std::string at = std::to_string(rect[0].get<double>() + rect[2].get<double>() / 2) + " " +
                           std::to_string(rect[1].get<double>() + rect[3].get<double>() / 2);
    driver.execute("press " + at);
    driver.execute("release " + at);
    EXPECT_TRUE(hooks.wants_text_input());

    ASSERT_TRUE(driver.execute("click Close")["ok"].get<bool>());
    EXPECT_FALSE(hooks.wants_text_input()) << "the focused field is hidden with its menu";
}

}  // namespace
}  // namespace kelbix::testing
