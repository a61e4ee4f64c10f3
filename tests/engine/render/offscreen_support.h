#pragma once

#include <dlfcn.h>

namespace engine {

// Mesa frees part of its state only at process exit; when SDL unloads the driver with the last
// window, what is left looks like leaks from an unknown module to LeakSanitizer. Keeping the
// driver libraries loaded leaves those blocks reachable, so the sanitizer build still checks our
// own allocations. Missing libraries are fine: another driver simply goes unpinned.
inline void keep_gl_driver_loaded() {
    const char* libraries[] = {"libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* library : libraries) dlopen(library, RTLD_NOW | RTLD_NODELETE);
}

}  // namespace engine
