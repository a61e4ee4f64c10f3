#pragma once

namespace engine {

// Resolves a GL entry point by name in the current context (SDL_GL_GetProcAddress fits).
using GlProcLoader = void* (*)(const char* name);

}  // namespace engine
