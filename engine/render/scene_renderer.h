#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/frame.h"
#include "engine/render/gl_api.h"
#include "engine/render/render_stats.h"
#include "engine/render/shader_program.h"
#include "engine/render/texture_cache.h"

namespace engine {

// Draws a Frame3D: items are grouped by mesh kind, texture and face culling, and each group is one
// instanced draw from the mesh kind's shared buffers. Opaque items go near to far within their
// draw, so the depth test spares the shading of whatever they hide. Blended items follow the
// opaque ones, far to near, in runs of the same mesh.
class SceneRenderer {
public:
    SceneRenderer(GlApi& gl, TextureCache& textures) : gl_(gl), textures_(textures) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool init(std::string* error);
    // Clears the bound target (its viewport already set) and draws the items.
    void draw(const Frame3D& frame, RenderStats& stats);

private:
    struct Mesh {
        GLuint vao = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei index_count = 0;
    };
    struct Instance {
        float world[16];
        float normal[9];
        float shape[4];
        float albedo[4];
        float material[4];
    };
    struct Batch {
        MeshKind kind;
        int segments;
        GLuint texture;
        bool cull_back;
        bool blend;
        std::size_t first;  // index into instances_
        std::size_t count;
    };

    Mesh& mesh_for(MeshKind kind, int segments);
    void upload_mesh(Mesh& mesh, MeshKind kind, int segments);
    void add_instance(const DrawItem& item);
    void collect(const Frame3D& frame);
    void bind_instances(std::size_t first);

    // One variant of the shaders; a fragment of an untextured item skips the texel and its decoding.
    struct Program {
        ShaderProgram program;
        GLint view_projection = -1, mesh_kind = -1, texture = -1;
        GLint camera_pos = -1, sun_dir = -1, sun_energy = -1;
        GLint fill_pos = -1, fill_energy = -1, fill_range = -1;
    };

    static bool build(GlApi& gl, Program& program, bool textured, std::string* error);
    void set_frame_uniforms(const Program& program, const Frame3D& frame);

    GlApi& gl_;
    TextureCache& textures_;
    Program plain_;
    Program textured_;
    GLuint instance_buffer_ = 0;
    std::size_t instance_capacity_ = 0;
    std::map<std::pair<int, int>, Mesh> meshes_;  // (kind, segments)

    // Per-frame scratch, kept to avoid reallocating every frame.
    struct OpaqueKey {
        std::uint64_t batch;  // mesh, texture and culling: items that can share a draw
        float distance;       // along the view direction; nearest first within a batch
        std::size_t index;
    };

    std::vector<OpaqueKey> opaque_keys_;
    std::vector<std::pair<float, std::size_t>> blended_depths_;
    std::vector<GLuint> item_textures_;
    std::vector<Instance> instances_;
    std::vector<Batch> batches_;
};

}  // namespace engine
