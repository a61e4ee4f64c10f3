/*
 * Feeds single SDL key events to SdlEventTranslator and checks the one KeyEvent each gives: the
 * key, whether it went down or up, and whether Shift was held.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/sdl_event_translator.h"

namespace engine {
namespace {

TEST(SdlKeys, KeysCarryTheirPressAndShift) {
    struct Case {
        Uint32 type;
        SDL_Keycode sym;
        Uint16 mod;
        Key key;
        bool pressed;
        bool shift;
    };
    // Either Shift key counts, also together with another modifier such as Num Lock, and it is
    // reported on release as well as on press. The letter a is not dropped but arrives as
    // Key::Other.
    const Case cases[] = {
        {SDL_KEYDOWN, SDLK_TAB, KMOD_NONE, Key::Tab, true, false},
        {SDL_KEYDOWN, SDLK_TAB, KMOD_LSHIFT, Key::Tab, true, true},
        {SDL_KEYDOWN, SDLK_TAB, KMOD_RSHIFT | KMOD_NUM, Key::Tab, true, true},
        {SDL_KEYUP, SDLK_TAB, KMOD_LSHIFT, Key::Tab, false, true},
        {SDL_KEYDOWN, SDLK_TAB, KMOD_CAPS, Key::Tab, true, false},  // Caps Lock is no Shift
        {SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_NONE, Key::Enter, true, false},
        {SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, Key::Escape, true, false},
        {SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_NONE, Key::Backspace, true, false},
        {SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT, Key::Other, true, true},
    };
    const SdlEventTranslator translator;
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        e.key.keysym.sym = c.sym;
        e.key.keysym.mod = c.mod;
        std::vector<PlatformEvent> out;
        ASSERT_TRUE(translator.translate(e, out)) << c.sym;
        // Exactly one event per call; the assert also keeps out[0] from being read on an empty
        // vector.
        ASSERT_EQ(out.size(), 1u);
        const KeyEvent& k = std::get<KeyEvent>(out[0]);
        EXPECT_EQ(k.key, c.key) << c.sym;
        EXPECT_EQ(k.pressed, c.pressed) << c.sym;
        EXPECT_EQ(k.shift, c.shift) << c.sym << " mod " << c.mod;
    }
}

}  // namespace
}  // namespace engine
