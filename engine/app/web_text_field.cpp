#include "engine/app/web_text_field.h"

#include <cstring>
#include <iterator>
#include <string>

#include <SDL.h>
#include <emscripten.h>

#include "engine/ui/utf8.h"

namespace engine {

namespace {

// clang-format off
EM_JS(void, kelbix_show_text_field, (int wanted), {
    let field = document.getElementById("kelbix-text");
    if (!field) {
        field = document.createElement("input");
        field.id = "kelbix-text";
        field.type = "text";
        const attributes = { autocomplete: "off", autocapitalize: "off", autocorrect: "off", spellcheck: "false",
                             "aria-hidden": "true" };
        for (const name in attributes) field.setAttribute(name, attributes[name]);
        /* 16px keeps phones from zooming in on the focused field. */
        field.style.cssText = "position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;" +
                              "padding:0;font-size:16px;pointer-events:none;";
        /* Indices into EDIT_KEYS. */
        const keys = { Backspace: 0, Delete: 1, ArrowLeft: 2, ArrowRight: 3, Home: 4, End: 5, Enter: 6, Tab: 7,
                       Escape: 8 };
        /* Keys with a meaning of their own go to the game; the rest arrive as edits of the field. */
        /* Either way the listeners of SDL never see them, so nothing arrives twice. */
        field.addEventListener("keydown", (e) => {
            e.stopPropagation();
            if (e.key in keys) {
                e.preventDefault();
                _kelbix_type_key(keys[e.key]);
            }
        });
        field.addEventListener("keyup", (e) => e.stopPropagation());
        field.addEventListener("keypress", (e) => e.stopPropagation());
        const take = () => {
            if (field.value.length === 0) {
                _kelbix_type_key(0);  /* the sentinel deleted: Backspace */
            } else if (field.value !== " ") {
                const text = field.value.startsWith(" ") ? field.value.slice(1) : field.value;
                const size = lengthBytesUTF8(text) + 1;
                const bytes = _malloc(size);
                stringToUTF8(text, bytes, size);
                _kelbix_type_text(bytes);
                _free(bytes);
            }
            field.value = " ";
        };
        field.addEventListener("input", (e) => { if (!e.isComposing) take(); });
        field.addEventListener("compositionend", take);
        document.body.appendChild(field);
    }
    if (wanted) {
        field.value = " ";
        field.focus({ preventScroll: true });
        field.setSelectionRange(1, 1);
    } else {
        field.blur();
    }
});
// clang-format on

// The keys the field passes on, in the order the page's script numbers them.
constexpr SDL_Keycode EDIT_KEYS[] = {SDLK_BACKSPACE, SDLK_DELETE, SDLK_LEFT, SDLK_RIGHT, SDLK_HOME,
                                     SDLK_END,       SDLK_RETURN, SDLK_TAB,  SDLK_ESCAPE};

}  // namespace

void WebTextField::show(bool wanted) {
    if (wanted == shown_) return;
    shown_ = wanted;
    kelbix_show_text_field(wanted ? 1 : 0);
}

}  // namespace engine

// The field's way in: the typed text and keys become SDL's events, in the queue the next frame
// reads.
extern "C" EMSCRIPTEN_KEEPALIVE void kelbix_type_text(const char* utf8) {
    const std::string text(utf8);
    std::size_t at = 0;
    while (at < text.size()) {
        SDL_Event event{};
        event.text.type = SDL_TEXTINPUT;
        event.text.timestamp = SDL_GetTicks();
        // Whole characters only, as many as an event holds with its closing zero.
        std::size_t end = at;
        for (std::size_t next = engine::utf8_next(text, end); end < text.size() && next - at < sizeof(event.text.text);
             next = engine::utf8_next(text, end))
            end = next;
        const std::size_t used = end - at;
        if (used == 0) break;
        std::memcpy(event.text.text, text.data() + at, used);
        SDL_PushEvent(&event);
        at += used;
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void kelbix_type_key(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= std::size(engine::EDIT_KEYS)) return;
    for (const Uint32 type : {static_cast<Uint32>(SDL_KEYDOWN), static_cast<Uint32>(SDL_KEYUP)}) {
        SDL_Event event{};
        event.key.type = type;
        event.key.timestamp = SDL_GetTicks();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = engine::EDIT_KEYS[static_cast<std::size_t>(index)];
        SDL_PushEvent(&event);
    }
}
