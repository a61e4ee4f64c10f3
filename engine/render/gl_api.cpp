#include "engine/render/gl_api.h"

namespace engine {

bool GlApi::load(GlProcLoader loader, bool gles, std::string* error) {
    es = gles;
    if (loader == nullptr) {
        if (error) *error = "no GL loader";
        return false;
    }
    // A data pointer from the loader becomes a function pointer; GL loaders are specified that way.
#define KELBIX_GL_LOAD(type, member, name)                       \
    member = reinterpret_cast<type>(loader(#name));              \
    if (member == nullptr) {                                     \
        if (error) *error = "missing GL function " #name;        \
        return false;                                            \
    }
    KELBIX_GL_FUNCTIONS(KELBIX_GL_LOAD)
    if (!gles) {
        KELBIX_GL_DESKTOP_FUNCTIONS(KELBIX_GL_LOAD)
    }
#undef KELBIX_GL_LOAD
    return true;
}

}  // namespace engine
