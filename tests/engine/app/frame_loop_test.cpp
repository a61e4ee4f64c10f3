/*
 * Runs whole frames through HeadlessRunner and SdlApp and checks what their hooks see: the order
 * of the calls, the time step a frame gets, and whether it is drawn or skipped. The headless tests
 * queue input and pass time by hand, while the SdlApp tests push real SDL events and measure real
 * time. Between them, SdlEventTranslator is tested alone, turning SDL events into platform events
 * in pixels. The hooks mostly write to locals or fixture members by reference, so these must still
 * exist whenever a frame runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "engine/app/headless_runner.h"
#include "engine/app/sdl_app.h"
#include "engine/app/sdl_event_translator.h"
#include "tests/engine/render/offscreen_support.h"

namespace engine {
namespace {

PointerEvent mouse(PointerKind kind, glm::vec2 at, MouseButton button = MouseButton::Left) {
    PointerEvent e;
    e.kind = kind;
    e.position = at;
    e.button = button;
    return e;
}

// Records every hook call by name.
void trace_hooks(AppHooks& hooks, std::vector<std::string>& trace, std::vector<double>& steps) {
    // Returning false lets the pointer event go on to on_pointer; true would stop it here.
    hooks.ui_pointer = [&](const PointerEvent&) {
        trace.push_back("ui_pointer");
        return false;
    };
    hooks.on_pointer = [&](const PointerEvent&, const InputState&) { trace.push_back("on_pointer"); };
    hooks.on_key = [&](const KeyEvent&) { trace.push_back("on_key"); };
    hooks.on_text = [&](const TextEvent&) { trace.push_back("on_text"); };
    hooks.on_resize = [&](glm::ivec2) { trace.push_back("on_resize"); };
    // The step length is kept beside the name, so the size of steps is also the number of frames
    // that advanced time.
    hooks.advance_tweens = [&](double s) {
        trace.push_back("advance_tweens");
        steps.push_back(s);
    };
    hooks.run_deferred = [&] { trace.push_back("run_deferred"); };
    hooks.free_removed = [&] { trace.push_back("free_removed"); };
    hooks.deliver_http = [&] { trace.push_back("deliver_http"); };
    hooks.build_frame = [&](Frame3D&, DrawList&, glm::ivec2) { trace.push_back("build_frame"); };
}

TEST(HeadlessRunner, AdvanceStepsWholeSixtiethsThenTheRest) {
    struct Case {
        double seconds;
        int frames;
        double last_step;
    };
    // 0.42 s holds 25 whole sixtieths, about 0.41667 s, and a rest of about 0.00333 s, which makes
    // 26 frames. 0.5 s is exactly 30 sixtieths and gets no extra frame for a rest, 0.001 s is one
    // short frame, and zero seconds runs no frame at all.
    const Case cases[] = {{1.0, 60, 1.0 / 60.0}, {0.42, 26, 0.42 - 25.0 / 60.0}, {0.5, 30, 1.0 / 60.0},
                          {0.001, 1, 0.001}, {0.0, 0, 0.0}};
    for (const Case& c : cases) {
        // A new runner for each case, because virtual_time() and frame_count() add up over its
        // whole life.
        HeadlessRunner runner;
        std::vector<std::string> trace;
        std::vector<double> steps;
        trace_hooks(runner.hooks(), trace, steps);
        EXPECT_EQ(runner.advance(c.seconds), c.frames) << c.seconds;
        ASSERT_EQ(steps.size(), static_cast<std::size_t>(c.frames)) << c.seconds;
        double total = 0.0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (i + 1 < steps.size()) {
                EXPECT_DOUBLE_EQ(steps[i], 1.0 / 60.0);
            }
            total += steps[i];
        }
        // With zero frames steps is empty, and back() on an empty vector is undefined.
        if (c.frames > 0) {
            EXPECT_NEAR(steps.back(), c.last_step, 1e-12) << c.seconds;
        }
        // A sixtieth has no exact binary value, so the sum of up to 60 steps is compared with a
        // small tolerance.
        EXPECT_NEAR(total, c.seconds, 1e-12);
        EXPECT_NEAR(runner.virtual_time(), c.seconds, 1e-12);
        EXPECT_EQ(runner.frame_count(), c.frames);
    }
}

TEST(HeadlessRunner, FrameRunsInputThenTimeThenEndOfFrameWorkThenBuild) {
    HeadlessRunner runner({300, 200});
    std::vector<std::string> trace;
    std::vector<double> steps;
    trace_hooks(runner.hooks(), trace, steps);
    glm::ivec2 built_size{0, 0};
    // Takes the place of the hook set by trace_hooks. It adds one item and one command per frame,
    // so anything left over from an earlier frame would show in the sizes checked at the end.
    runner.hooks().build_frame = [&](Frame3D& scene, DrawList& ui, glm::ivec2 size) {
        trace.push_back("build_frame");
        built_size = size;
        scene.items.emplace_back();
        ui.commands.emplace_back();
    };
    // The inputs are queued in the order in which their hooks have to run. The resize comes last,
    // yet build_frame must already get the new size in the same frame.
    runner.queue(mouse(PointerKind::MouseButtonPress, {5, 5}));
    runner.queue(KeyEvent{Key::Backspace, true});
    runner.queue(TextEvent{"é"});
    runner.resize({400, 700});
    runner.advance(1.0 / 60.0);
    const std::vector<std::string> expected = {"ui_pointer",   "on_pointer",   "on_key",       "on_text",
                                               "on_resize",    "advance_tweens", "run_deferred", "free_removed",
                                               "deliver_http", "build_frame"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(built_size, glm::ivec2(400, 700));
    EXPECT_EQ(runner.view_size(), glm::ivec2(400, 700));
    // The next frame starts from an empty frame, not on top of the last one.
    runner.advance(1.0 / 60.0);
    EXPECT_EQ(runner.scene().items.size(), 1u);
    EXPECT_EQ(runner.ui().commands.size(), 1u);
}

TEST(HeadlessRunner, InterfaceCatchesPointerBeforeTheGameAndButtonStateIsTracked) {
    HeadlessRunner runner;
    std::vector<PointerKind> game;
    std::vector<bool> held;
    // Returning true keeps an event from on_pointer: the press at y = 50 is caught, while the
    // three events at y = 500 reach the game.
    runner.hooks().ui_pointer = [](const PointerEvent& e) { return e.position.y < 100.0f; };  // a bar on top
    runner.hooks().on_pointer = [&](const PointerEvent& e, const InputState& input) {
        game.push_back(e.kind);
        held.push_back(input.left_button_held);
    };
    runner.queue(mouse(PointerKind::MouseButtonPress, {50, 50}));  // caught by the bar
    runner.queue(mouse(PointerKind::MouseMotion, {60, 500}));
    runner.queue(mouse(PointerKind::MouseButtonRelease, {60, 500}));
    runner.queue(mouse(PointerKind::MouseButtonPress, {60, 500}, MouseButton::Right));
    // One frame works through the whole queue, even when no time passes in it.
    runner.run_frame(0.0);
    const std::vector<PointerKind> kinds = {PointerKind::MouseMotion, PointerKind::MouseButtonRelease,
                                            PointerKind::MouseButtonPress};
    EXPECT_EQ(game, kinds);
    // The press was caught but still holds the button; the release lets go; a right press does not hold it.
    EXPECT_EQ(held, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(runner.input_state().mouse_position, glm::vec2(60, 500));
}

// SDL_Event is a union, so all its bytes are cleared before the type is set. Fields that a test
// leaves alone, such as the mouse id in `which`, then read as zero.
SDL_Event sdl_event(Uint32 type) {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    return e;
}

TEST(SdlEventTranslator, ScalesPointsToPixelsAndDropsMouseEventsMadeFromTouches) {
    SdlEventTranslator translator;
    // The first size is in window points, the second in pixels. Both axes scale by 2, so the press
    // at (10, 20) has to arrive at (20, 40), and relative motion scales in the same way.
    translator.set_metrics({270, 480}, {540, 960});  // a 2x HiDPI screen
    std::vector<PlatformEvent> out;

    SDL_Event press = sdl_event(SDL_MOUSEBUTTONDOWN);
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 10;
    press.button.y = 20;
    ASSERT_TRUE(translator.translate(press, out));
    // SDL gives this id to mouse events it makes from touches. The touch arrives as a finger event
    // too, so passing both on would report it twice.
    press.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(translator.translate(press, out));

    SDL_Event motion = sdl_event(SDL_MOUSEMOTION);
    motion.motion.x = 11;
    motion.motion.y = 22;
    motion.motion.xrel = 1;
    motion.motion.yrel = 2;
    ASSERT_TRUE(translator.translate(motion, out));

    SDL_Event finger = sdl_event(SDL_FINGERMOTION);
    // SDL gives finger positions and moves as fractions of the window, not in points. They scale
    // straight to pixels: 0.5 of 540 is 270, 0.25 of 960 is 240, and a move of -0.05 of the height
    // is -48.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    finger.tfinger.dx = 0.1f;
    finger.tfinger.dy = -0.05f;
    finger.tfinger.fingerId = 3;
    ASSERT_TRUE(translator.translate(finger, out));

    SDL_Event key = sdl_event(SDL_KEYDOWN);
    key.key.keysym.sym = SDLK_RETURN;
    ASSERT_TRUE(translator.translate(key, out));
    SDL_Event text = sdl_event(SDL_TEXTINPUT);
    std::strcpy(text.text.text, "ü");
    ASSERT_TRUE(translator.translate(text, out));
    EXPECT_FALSE(translator.translate(sdl_event(SDL_CLIPBOARDUPDATE), out));

    // Of the seven calls, the mouse event from a touch and the clipboard event returned false and
    // must have added nothing. The assert ends the test on a wrong count, before the lines below
    // index into the vector.
    ASSERT_EQ(out.size(), 5u);
    const auto& p = std::get<PointerEvent>(out[0]);
    EXPECT_EQ(p.kind, PointerKind::MouseButtonPress);
    EXPECT_EQ(p.button, MouseButton::Left);
    EXPECT_EQ(p.position, glm::vec2(20, 40));
    const auto& m = std::get<PointerEvent>(out[1]);
    EXPECT_EQ(m.position, glm::vec2(22, 44));
    EXPECT_EQ(m.relative, glm::vec2(2, 4));
    const auto& t = std::get<PointerEvent>(out[2]);
    EXPECT_EQ(t.kind, PointerKind::TouchDrag);
    EXPECT_FLOAT_EQ(t.position.x, 270.0f);
    EXPECT_FLOAT_EQ(t.position.y, 240.0f);
    EXPECT_FLOAT_EQ(t.relative.x, 54.0f);
    EXPECT_FLOAT_EQ(t.relative.y, -48.0f);
    EXPECT_EQ(t.finger, 3);
    EXPECT_EQ(std::get<KeyEvent>(out[3]).key, Key::Enter);
    EXPECT_EQ(std::get<TextEvent>(out[4]).utf8, "ü");
}

TEST(SdlApp, OffscreenAppDeliversQueuedInputDrawsAndStopsOnQuit) {
    keep_gl_driver_loaded();
    AppConfig config;
    config.offscreen = true;
    config.vsync = false;
    std::string error;
    auto app = SdlApp::create(config, &error);
    ASSERT_TRUE(app) << error;
    EXPECT_EQ(app->view_size(), glm::ivec2(540, 960));
    std::vector<PointerEvent> seen;
    // Negative at first, so the check for at least 0 also fails when advance_tweens is not called.
    double elapsed = -1.0;
    bool quit = false;
    app->hooks().on_pointer = [&](const PointerEvent& e, const InputState&) { seen.push_back(e); };
    app->hooks().advance_tweens = [&](double s) { elapsed = s; };
    app->hooks().build_frame = [](Frame3D& scene, DrawList&, glm::ivec2) { scene.clear_color = {1, 0, 0, 1}; };
    app->hooks().on_quit = [&] { quit = true; };

    SDL_Event press = sdl_event(SDL_MOUSEBUTTONDOWN);
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 30;
    press.button.y = 40;
    SDL_PushEvent(&press);
    ASSERT_TRUE(app->step());
    ASSERT_EQ(seen.size(), 1u);
    // The position comes through unchanged, so in this offscreen window one point is one pixel.
    EXPECT_EQ(seen[0].position, glm::vec2(30, 40));
    EXPECT_GE(elapsed, 0.0);
    // However long the time before this frame was, the step handed to the hooks stays within the
    // configured maximum.
    EXPECT_LE(elapsed, config.max_frame_seconds);
    // build_frame sets only the clear colour and adds nothing to draw, so the first pixel has to
    // be pure red.
    const auto pixels = app->renderer().read_pixels();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 540);
    EXPECT_EQ(pixels->rgba[0], 255);
    EXPECT_EQ(pixels->rgba[1], 0);

    SDL_Event quit_event = sdl_event(SDL_QUIT);
    SDL_PushEvent(&quit_event);
    // The step that handles the quit event has to call on_quit and also return false, the sign for
    // a caller's loop to end.
    EXPECT_FALSE(app->step());
    EXPECT_TRUE(quit);
}

TEST(SdlApp, WorkGivenToCreateRunsBesideTheWindowAndIsDoneWhenItReturns) {
    keep_gl_driver_loaded();
    AppConfig config;
    config.offscreen = true;
    std::string error;
    std::thread::id ran_on;
    float width = 0.0f;
    bool done = false;
    // The lambda writes plain locals from another thread. The checks below read them without a
    // lock, which holds only because create waits for this work to end before it returns.
    auto app = SdlApp::create(config, &error, [&](const TextMeasurer& text) {
        ran_on = std::this_thread::get_id();
        // Slower than the window, so that create has to wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        width = text.measure("Kelbix 3D", 20.0f);
        done = true;
    });
    ASSERT_TRUE(app) << error;
    EXPECT_TRUE(done);
    EXPECT_NE(ran_on, std::this_thread::get_id());
    EXPECT_GT(width, 0.0f);
    EXPECT_EQ(width, app->text_measurer().measure("Kelbix 3D", 20.0f)) << "measured with the window's own fonts";
}

// Pushes one event from another thread after a delay, as a system or a worker would, unless it
// is gone before then.
class LateEvent {
public:
    // The event and the delay are copied into the lambda, so they need not outlive the
    // constructor; mutable is there because SDL_PushEvent takes a pointer to a non-const event.
    // wait_for checks cancel_ before it first sleeps, so a cancel that comes before the thread has
    // reached its wait is not lost. It returns false only when the delay has passed with cancel_
    // still unset, and then the event is pushed.
    LateEvent(SDL_Event event, std::chrono::milliseconds delay)
        : thread_([this, event, delay]() mutable {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!cancelled_.wait_for(lock, delay, [this] { return cancel_; })) SDL_PushEvent(&event);
          }) {}
    // Setting the flag and waking the thread ends the wait early, so a test that is done at once
    // does not sit out a delay of 3 s. The lock is released before join(), because the thread
    // needs the mutex to leave its wait.
    ~LateEvent() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancel_ = true;
        }
        cancelled_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cancelled_;
    bool cancel_ = false;
    // Must stay the last member: members are initialised in the order of their declaration, and
    // the thread uses the other three as soon as it starts.
    std::thread thread_;
};

// The steady clock does not jump when the system time is changed, so the limits in the tests
// compare true durations.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An app that has drawn its first frame and has nothing left to do. The hooks read the members on
// each call, so a test changes the app's behaviour by setting animating or work_pending, without
// replacing a hook.
class RestingApp : public ::testing::Test {
protected:
    void SetUp() override {
        keep_gl_driver_loaded();
        AppConfig config;
        config.offscreen = true;
        config.vsync = false;
        std::string error;
        app = SdlApp::create(config, &error);
        ASSERT_TRUE(app) << error;
        app->hooks().animating = [this] { return animating; };
        app->hooks().work_pending = [this] { return work_pending; };
        app->hooks().advance_tweens = [this](double s) { steps.push_back(s); };
        app->hooks().deliver_http = [this] { ++deliveries; };
        // Each pointer event that gets here flips red between 0 and 1. This is the one way these
        // tests change the picture.
        app->hooks().on_pointer = [this](const PointerEvent&, const InputState&) { red = 1.0f - red; };
        app->hooks().build_frame = [this](Frame3D& scene, DrawList&, glm::ivec2) { scene.clear_color = {red, 0, 1, 1}; };
        // The first frame is used up here. Every test then starts with frames_drawn() at 1, while
        // steps and deliveries count only what the test itself causes.
        ASSERT_TRUE(app->step());
        ASSERT_EQ(app->frames_drawn(), 1);
        steps.clear();
        deliveries = 0;
    }

    std::unique_ptr<SdlApp> app;
    bool animating = false;
    bool work_pending = false;
    float red = 0.0f;
    std::vector<double> steps;
    int deliveries = 0;
};

TEST_F(RestingApp, SleepsUntilAnEventAndDrawsOnlyWhatChanged) {
    auto start = std::chrono::steady_clock::now();
    {
        // step() has to sleep until this event arrives after 300 ms. The check asks for only 0.25
        // s, which leaves some room for timing. The block ends the helper thread before the test
        // goes on.
        LateEvent wake(sdl_event(SDL_USEREVENT), std::chrono::milliseconds(300));
        ASSERT_TRUE(app->step());
    }
    EXPECT_GE(seconds_since(start), 0.25) << "a resting window returned before any event";
    EXPECT_EQ(app->frames_drawn(), 1) << "an event that changed nothing was drawn";
    // Nothing was moving while it rested: the frame after starts from zero, not from the gap.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], 0.0);

    SDL_Event press = sdl_event(SDL_MOUSEBUTTONDOWN);
    press.button.button = SDL_BUTTON_LEFT;
    // The event is queued before step(), so there is something to handle at once. It turns red to
    // 1, the frame differs from the one shown, and the count of drawn frames goes from 1 to 2.
    SDL_PushEvent(&press);
    ASSERT_TRUE(app->step());
    EXPECT_EQ(app->frames_drawn(), 2) << "the press is drawn in its own frame";
    const auto pixels = app->renderer().read_pixels();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->rgba[0], 255);
}

TEST_F(RestingApp, WindowEventsThatLosePixelsRedrawTheSameFrame) {
    struct Case {
        Uint8 window_event;
        bool redraws;
    };
    // The picture stays the same throughout, so a draw can come only from the window event itself.
    // After the first five events the pixels on screen may be gone and the same frame has to be
    // drawn again; a move or a lost focus must not cause that.
    const Case cases[] = {{SDL_WINDOWEVENT_EXPOSED, true},   {SDL_WINDOWEVENT_RESTORED, true},
                          {SDL_WINDOWEVENT_SHOWN, true},     {SDL_WINDOWEVENT_FOCUS_GAINED, true},
                          {SDL_WINDOWEVENT_MAXIMIZED, true}, {SDL_WINDOWEVENT_MOVED, false},
                          {SDL_WINDOWEVENT_FOCUS_LOST, false}};
    for (const Case& c : cases) {
        SDL_Event e = sdl_event(SDL_WINDOWEVENT);
        e.window.event = c.window_event;
        SDL_PushEvent(&e);
        // All cases share one app and its running total, so each is measured against the count
        // just before its own step.
        const std::int64_t before = app->frames_drawn();
        ASSERT_TRUE(app->step());
        // The cast makes a failure print a number, since a Uint8 would be streamed as a character.
        EXPECT_EQ(app->frames_drawn() - before, c.redraws ? 1 : 0) << int(c.window_event);
    }
}

TEST_F(RestingApp, WorkOnOtherThreadsIsLookedAtWithoutAnyEvent) {
    // With work pending, step() has to return without an event and call deliver_http each time, so
    // that finished work is noticed. Looking for it is no reason to draw: the picture is unchanged
    // and the count stays at 1.
    work_pending = true;
    // Should the window sleep anyway, this event ends the wait and the check below fails.
    LateEvent fallback(sdl_event(SDL_USEREVENT), std::chrono::seconds(3));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app->step());
    EXPECT_LT(seconds_since(start), 2.0);
    EXPECT_EQ(deliveries, 3);
    EXPECT_EQ(app->frames_drawn(), 1) << "deliveries that changed nothing were drawn";
}

TEST_F(RestingApp, RunningAnimationGetsRealTimeEvenWhenItsFramesLookTheSame) {
    // No hook changes the picture here, so the four frames look alike. advance_tweens must still
    // run in each with the time that has passed, or an animation would stand still whenever two of
    // its frames match. Only the drawing is skipped.
    animating = true;
    LateEvent fallback(sdl_event(SDL_USEREVENT), std::chrono::seconds(3));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(app->step());
    EXPECT_LT(seconds_since(start), 2.0);
    ASSERT_EQ(steps.size(), 4u);
    // The first step follows the rest; the others carry the time between frames.
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], 0.0) << i;
    EXPECT_EQ(app->frames_drawn(), 1);
}

}  // namespace
}  // namespace engine
