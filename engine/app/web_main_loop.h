#pragma once

#include <functional>

#include "engine/app/web_text_field.h"

namespace engine {

class SdlApp;

// Runs an SdlApp's frames from the browser's animation frames (the page's main loop must never
// block), with the page's text field standing in for a keyboard while the game wants text.
// A frame that would change nothing is skipped: when the app has no frame due, no input waits
// and nobody called wake(), the loop rests until one of them changes.
class WebMainLoop {
public:
    explicit WebMainLoop(SdlApp& app) : app_(app) {}
    WebMainLoop(const WebMainLoop&) = delete;
    WebMainLoop& operator=(const WebMainLoop&) = delete;

    // Something outside the frame changed the game (a QA command): draw the next frame.
    void wake() { wake_ = true; }
    // Hands control to the browser; returns at once, the frames follow. `after_frame` runs after
    // each frame that ran.
    void start(std::function<void()> after_frame);

    // Since the last take_stats(): frames run and rested, and the time the frames that ran took
    // on the page's main thread (the drawing the browser finishes later is not in it).
    struct Stats {
        long frames_run = 0;
        long frames_rested = 0;
        double busy_ms_total = 0.0;
        double busy_ms_max = 0.0;
    };
    Stats take_stats();

private:
    static void on_animation_frame(void* self);
    void animation_frame();

    SdlApp& app_;
    WebTextField text_field_;
    std::function<void()> after_frame_;
    bool wake_ = true;
    Stats stats_;
};

}  // namespace engine
