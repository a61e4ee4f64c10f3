// Kelbix 3D in a browser page.
#include <string>

#include <emscripten.h>

#include "apps/web/web_game.h"

namespace {

EM_JS(void, kelbix_show_failure, (const char* message), { Module.kelbixFailed(UTF8ToString(message)); });

}  // namespace

int main() {
    // Kept for the page's lifetime: the browser calls into it after main has returned.
    auto* game = new kelbix::WebGame();
    std::string error;
    if (!game->start(&error)) {
        kelbix_show_failure(error.c_str());
        return 1;
    }
    return 0;
}
