/*
 * Turns a vertex and a fragment shader body into one linked GL program. build() compiles both
 * stages, links them and keeps only the program; on failure it reports the stage and the GL log
 * and leaves no program behind. destroy() gives the program back and serves the destructor, a
 * rebuild and a failed link alike.
 */
#include "engine/render/shader_program.h"

#include <vector>

namespace engine {

namespace {

constexpr const char* DESKTOP_HEADER = "#version 330 core\n";
constexpr const char* ES_HEADER = "#version 300 es\n";

GLuint compile(GlApi& gl, GLenum stage, const char* body, std::string* error) {
    // GLSL wants the version line ahead of all other code, so the header is the first string. The
    // null length array means that both strings end in a zero byte.
    const char* sources[2] = {gl.es ? ES_HEADER : DESKTOP_HEADER, body};
    GLuint shader = gl.create_shader(stage);
    gl.shader_source(shader, 2, sources, nullptr);
    gl.compile_shader(shader);
    GLint ok = 0;
    gl.get_shaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_FALSE) {
        GLint length = 0;
        gl.get_shaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so log.data() is a valid string even when GL reports a length
        // of 0.
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        gl.get_shader_info_log(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        gl.delete_shader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() { destroy(); }

void ShaderProgram::destroy() {
    if (gl_ != nullptr && program_ != 0) gl_->delete_program(program_);
    program_ = 0;
}

bool ShaderProgram::build(GlApi& gl, const char* vertex_body, const char* fragment_body, std::string* error) {
    destroy();
    gl_ = &gl;
    GLuint vs = compile(gl, GL_VERTEX_SHADER, vertex_body, error);
    if (vs == 0) return false;
    GLuint fs = compile(gl, GL_FRAGMENT_SHADER, fragment_body, error);
    if (fs == 0) {
        gl.delete_shader(vs);
        return false;
    }
    program_ = gl.create_program();
    gl.attach_shader(program_, vs);
    gl.attach_shader(program_, fs);
    gl.link_program(program_);
    // Attached shaders are only marked for deletion here; they go together with the program.
    gl.delete_shader(vs);
    gl.delete_shader(fs);
    GLint ok = 0;
    gl.get_programiv(program_, GL_LINK_STATUS, &ok);
    if (ok == GL_FALSE) {
        GLint length = 0;
        gl.get_programiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        gl.get_program_info_log(program_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        destroy();
        return false;
    }
    return true;
}

// Gives -1 for a name that is not an active uniform. Needs an earlier build(), which sets gl_.
GLint ShaderProgram::uniform(const char* name) const { return gl_->get_uniform_location(program_, name); }

}  // namespace engine
