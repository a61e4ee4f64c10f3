#pragma once

#include <string>

#include "engine/render/gl_api.h"

namespace engine {

// One linked GL program. Sources are written in the subset GLSL 3.30 core and GLSL ES 3.00 share;
// only the version line differs between the two.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    bool build(GlApi& gl, const char* vertex_body, const char* fragment_body, std::string* error);
    void destroy();

    GLuint id() const { return program_; }
    GLint uniform(const char* name) const;

private:
    GlApi* gl_ = nullptr;
    GLuint program_ = 0;
};

}  // namespace engine
