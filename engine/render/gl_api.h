/*
 * Declares a table of GL function pointers whose contents come from two macro lists. Each list
 * applies a macro X to rows of pointer type, member name and GL name; the class expands them into
 * null members, and load() expands the same rows into lookups through a GlProcLoader, so
 * declaration and loading cannot drift apart. A context must be current when load() runs, and
 * load() must succeed before the members are called. The Emscripten branch takes its types from
 * the GLES 3.0 headers and the other branch from the core profile header, leaving the rest of the
 * code the same for both.
 */
#pragma once

#include <string>

#ifdef __EMSCRIPTEN__
// WebGL 2: the browser's GLES 3.0 headers carry the same entry point types.
#include <GLES3/gl3.h>
// GLES 3.0 has no multisampled textures; the entry stays null there.
using PFNGLTEXIMAGE2DMULTISAMPLEPROC = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean);
#ifndef GL_TEXTURE_2D_MULTISAMPLE
// Same value as the desktop GL constant. It lets code that names the multisample target compile
// against headers that lack it, and the guard avoids a redefinition where a header does supply it.
// Defining the name adds no support: on a GLES context the matching entry point is still null.
#define GL_TEXTURE_2D_MULTISAMPLE 0x9100
#endif
#else
#include <GL/glcorearb.h>
#endif

#include "engine/render/gl_loader.h"

namespace engine {

// The GL entry points the renderer uses, loaded from the current context. Only functions that GL 3.3
// core and GLES 3.0 share are listed, so one table serves desktops and phones.
#define KELBIX_GL_FUNCTIONS(X)                                                          \
    X(PFNGLGETSTRINGPROC, get_string, glGetString)                                      \
    X(PFNGLGETINTEGERVPROC, get_integerv, glGetIntegerv)                                \
    X(PFNGLGETERRORPROC, get_error, glGetError)                                         \
    X(PFNGLENABLEPROC, enable, glEnable)                                                \
    X(PFNGLDISABLEPROC, disable, glDisable)                                             \
    X(PFNGLVIEWPORTPROC, viewport, glViewport)                                          \
    X(PFNGLSCISSORPROC, scissor, glScissor)                                             \
    X(PFNGLCLEARCOLORPROC, clear_color, glClearColor)                                   \
    X(PFNGLCLEARPROC, clear, glClear)                                                   \
    X(PFNGLBLENDFUNCPROC, blend_func, glBlendFunc)                                      \
    X(PFNGLBLENDFUNCSEPARATEPROC, blend_func_separate, glBlendFuncSeparate)             \
    X(PFNGLDEPTHMASKPROC, depth_mask, glDepthMask)                                      \
    X(PFNGLDEPTHFUNCPROC, depth_func, glDepthFunc)                                      \
    X(PFNGLCULLFACEPROC, cull_face, glCullFace)                                         \
    X(PFNGLFRONTFACEPROC, front_face, glFrontFace)                                      \
    X(PFNGLCOLORMASKPROC, color_mask, glColorMask)                                      \
    X(PFNGLFINISHPROC, finish, glFinish)                                                \
    X(PFNGLGENBUFFERSPROC, gen_buffers, glGenBuffers)                                   \
    X(PFNGLDELETEBUFFERSPROC, delete_buffers, glDeleteBuffers)                          \
    X(PFNGLBINDBUFFERPROC, bind_buffer, glBindBuffer)                                   \
    X(PFNGLBUFFERDATAPROC, buffer_data, glBufferData)                                   \
    X(PFNGLBUFFERSUBDATAPROC, buffer_sub_data, glBufferSubData)                         \
    X(PFNGLGENVERTEXARRAYSPROC, gen_vertex_arrays, glGenVertexArrays)                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, delete_vertex_arrays, glDeleteVertexArrays)          \
    X(PFNGLBINDVERTEXARRAYPROC, bind_vertex_array, glBindVertexArray)                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, enable_vertex_attrib_array, glEnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, vertex_attrib_pointer, glVertexAttribPointer)       \
    X(PFNGLVERTEXATTRIBDIVISORPROC, vertex_attrib_divisor, glVertexAttribDivisor)       \
    X(PFNGLCREATESHADERPROC, create_shader, glCreateShader)                             \
    X(PFNGLSHADERSOURCEPROC, shader_source, glShaderSource)                             \
    X(PFNGLCOMPILESHADERPROC, compile_shader, glCompileShader)                          \
    X(PFNGLGETSHADERIVPROC, get_shaderiv, glGetShaderiv)                                \
    X(PFNGLGETSHADERINFOLOGPROC, get_shader_info_log, glGetShaderInfoLog)               \
    X(PFNGLDELETESHADERPROC, delete_shader, glDeleteShader)                             \
    X(PFNGLCREATEPROGRAMPROC, create_program, glCreateProgram)                          \
    X(PFNGLATTACHSHADERPROC, attach_shader, glAttachShader)                             \
    X(PFNGLLINKPROGRAMPROC, link_program, glLinkProgram)                                \
    X(PFNGLGETPROGRAMIVPROC, get_programiv, glGetProgramiv)                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, get_program_info_log, glGetProgramInfoLog)            \
    X(PFNGLDELETEPROGRAMPROC, delete_program, glDeleteProgram)                          \
    X(PFNGLUSEPROGRAMPROC, use_program, glUseProgram)                                   \
    X(PFNGLGETUNIFORMLOCATIONPROC, get_uniform_location, glGetUniformLocation)          \
    X(PFNGLUNIFORM1IPROC, uniform1i, glUniform1i)                                       \
    X(PFNGLUNIFORM1FPROC, uniform1f, glUniform1f)                                       \
    X(PFNGLUNIFORM2FPROC, uniform2f, glUniform2f)                                       \
    X(PFNGLUNIFORM3FVPROC, uniform3fv, glUniform3fv)                                    \
    X(PFNGLUNIFORMMATRIX4FVPROC, uniform_matrix4fv, glUniformMatrix4fv)                 \
    X(PFNGLGENTEXTURESPROC, gen_textures, glGenTextures)                                \
    X(PFNGLDELETETEXTURESPROC, delete_textures, glDeleteTextures)                       \
    X(PFNGLBINDTEXTUREPROC, bind_texture, glBindTexture)                                \
    X(PFNGLACTIVETEXTUREPROC, active_texture, glActiveTexture)                          \
    X(PFNGLTEXIMAGE2DPROC, tex_image_2d, glTexImage2D)                                  \
    X(PFNGLTEXSUBIMAGE2DPROC, tex_sub_image_2d, glTexSubImage2D)                        \
    X(PFNGLTEXPARAMETERIPROC, tex_parameteri, glTexParameteri)                          \
    X(PFNGLGENERATEMIPMAPPROC, generate_mipmap, glGenerateMipmap)                       \
    X(PFNGLPIXELSTOREIPROC, pixel_storei, glPixelStorei)                                \
    X(PFNGLGENFRAMEBUFFERSPROC, gen_framebuffers, glGenFramebuffers)                    \
    X(PFNGLDELETEFRAMEBUFFERSPROC, delete_framebuffers, glDeleteFramebuffers)           \
    X(PFNGLBINDFRAMEBUFFERPROC, bind_framebuffer, glBindFramebuffer)                    \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, framebuffer_renderbuffer, glFramebufferRenderbuffer) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, check_framebuffer_status, glCheckFramebufferStatus) \
    X(PFNGLGENRENDERBUFFERSPROC, gen_renderbuffers, glGenRenderbuffers)                 \
    X(PFNGLDELETERENDERBUFFERSPROC, delete_renderbuffers, glDeleteRenderbuffers)        \
    X(PFNGLBINDRENDERBUFFERPROC, bind_renderbuffer, glBindRenderbuffer)                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, renderbuffer_storage, glRenderbufferStorage)        \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, renderbuffer_storage_multisample,        \
      glRenderbufferStorageMultisample)                                                 \
    X(PFNGLBLITFRAMEBUFFERPROC, blit_framebuffer, glBlitFramebuffer)                    \
    X(PFNGLREADPIXELSPROC, read_pixels, glReadPixels)                                   \
    X(PFNGLDRAWARRAYSPROC, draw_arrays, glDrawArrays)                                   \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, draw_elements_instanced, glDrawElementsInstanced) \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, framebuffer_texture_2d, glFramebufferTexture2D)

// Desktop GL only (multisampled textures), loaded when the context is not GLES; null otherwise.
#define KELBIX_GL_DESKTOP_FUNCTIONS(X) \
    X(PFNGLTEXIMAGE2DMULTISAMPLEPROC, tex_image_2d_multisample, glTexImage2DMultisample)

// A table filled by one load() call and then used like the GL API itself, as in
// gl.enable(GL_BLEND). Until then each pointer is null, and calling one is undefined behaviour.
// load() sets es first and stops at the first name the loader cannot resolve, so after a failure
// on a fresh table the earlier rows are set, the failing one and those after it are null, and the
// table must not be used. The pointers come from the context that was current during loading; on
// some platforms they are valid only for that context, so a new one calls for another load().
class GlApi {
public:
// Turns one row into one member: X(PFNGLENABLEPROC, enable, glEnable) becomes "PFNGLENABLEPROC
// enable = nullptr;". The third argument is unused here but still needed, since load() turns it
// into the string handed to the loader and into the error text. To add an entry point, add a row
// to the right list; the member and its lookup both follow. The member names must be unique across
// both lists, because they share this class.
#define KELBIX_GL_MEMBER(type, member, name) type member = nullptr;
    // Both lists are expanded without any platform condition, so the class has the same members in
    // each build and shared code compiles everywhere. Only loading differs: with gles true, load()
    // skips the desktop list and tex_image_2d_multisample keeps its null initialiser. Code that
    // uses that entry must therefore test es or the pointer first, while the common entries are
    // all set once load() has returned true.
    KELBIX_GL_FUNCTIONS(KELBIX_GL_MEMBER)
    KELBIX_GL_DESKTOP_FUNCTIONS(KELBIX_GL_MEMBER)
#undef KELBIX_GL_MEMBER

    bool es = false;  // GLES 3.0 context: shaders get the ES version line

    // Fills the table from the current context; false names the first missing entry in `error`.
    bool load(GlProcLoader loader, bool gles, std::string* error);
};

}  // namespace engine
