#include "engine/io/indexed_db_sync.h"

#include <emscripten.h>

namespace engine {

namespace {

// The page's record (Module.kelbixStorage) tells the tests and the page when a sync is done.
// clang-format off
EM_JS(void, kelbix_sync_storage, (), {
    const s = Module.kelbixStorage || (Module.kelbixStorage = { running: false, again: false, synced: 0, failed: 0 });
    if (s.running) { s.again = true; return; }
    s.running = true;
    const run = () => FS.syncfs(false, (error) => {
        if (error) s.failed++; else s.synced++;
        if (s.again) { s.again = false; run(); return; }
        s.running = false;
    });
    run();
});
// clang-format on

}  // namespace

void IndexedDbSync::request() { kelbix_sync_storage(); }

}  // namespace engine
