// What the game tells the window between frames.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "apps/driver/driver.h"
#include "engine/app/app_hooks.h"
#include "engine/audio/audio_device.h"
#include "engine/net/http_client.h"
#include "tests/support/fixed_measurer.h"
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

// Reports requests in flight as told; nothing is ever sent.
class CountingHttp : public engine::HttpClient {
public:
    void set_timeout(double) override {}
    int start(const engine::HttpRequest&, engine::HttpCompletion) override { return 1; }
    void deliver() override {}
    int in_flight() const override { return flying; }
    int flying = 0;
};

// The window rests only while the game says nothing is moving and nothing is on its way; a
// wrong answer either freezes an animation or keeps redrawing a still screen.
TEST(GameHostHooks, AnimatingWhileTweensOrDeferredCallsRunWorkPendingWhileRequestsFly) {
    FixedMeasurer measurer;
    CountingHttp http;
    GameHost::Options options;
    options.text = &measurer;
    options.http = &http;
    GameHost host(options);
    host.start();
    host.advance(5.0);
    engine::AppHooks hooks;
    host.attach(hooks);
    ASSERT_TRUE(hooks.animating);
    ASSERT_TRUE(hooks.work_pending);
    EXPECT_FALSE(hooks.animating()) << "level 1 at rest";
    EXPECT_FALSE(hooks.work_pending());

    host.main()._show_message("Hello", 1.0);
    EXPECT_TRUE(hooks.animating()) << "a message fading in and out";
    host.advance(3.0);
    EXPECT_FALSE(hooks.animating());

    host.platform().deferred->call_deferred([] {});
    EXPECT_TRUE(hooks.animating()) << "a deferred call waits for the next frame";
    host.run_frame(0.0);
    EXPECT_FALSE(hooks.animating());

    http.flying = 2;
    EXPECT_TRUE(hooks.work_pending());
    EXPECT_FALSE(hooks.animating());
    http.flying = 0;
    EXPECT_FALSE(hooks.work_pending());
}

// Counts what reaches it; `opened` is set by the test when the output may finish opening.
class CountingAudio : public engine::AudioDevice {
public:
    int sample_rate() const override { return 8000; }
    void load_clips(std::vector<engine::SoundClip> clips) override { clips_loaded = static_cast<int>(clips.size()); }
    void play(int, float) override { ++plays; }
    void set_volume(float) override {}
    int clips_loaded = 0;
    int plays = 0;
};

// The window opens its audio beside the first frames: until the output is open the game plays
// silently and the loop keeps looking; once open, the sounds go through it.
TEST(GameHostHooks, AudioOpenedBesideTheFramesIsTakenUpBetweenFrames) {
    FixedMeasurer measurer;
    GameHost::Options options;
    options.text = &measurer;
    GameHost host(options);
    host.start();
    engine::AppHooks hooks;
    host.attach(hooks);
    std::atomic<bool> may_open{false};
    CountingAudio* device = nullptr;
    host.open_audio_beside([&]() -> std::unique_ptr<engine::AudioDevice> {
        while (!may_open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto d = std::make_unique<CountingAudio>();
        device = d.get();
        return d;
    });
    host.run_frame(0.0);
    EXPECT_TRUE(hooks.work_pending()) << "an output still opening";
    host.main().sound_board.play(Sound::Button);
    may_open = true;
    for (int i = 0; i < 2000 && hooks.work_pending(); ++i) {
        host.run_frame(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(hooks.work_pending());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->clips_loaded, SoundBoard::SOUND_COUNT);
    EXPECT_EQ(device->plays, 0) << "nothing played before the output was there";
    host.main().sound_board.play(Sound::Button);
    EXPECT_EQ(device->plays, 1);
}

}  // namespace
}  // namespace kelbix::testing
