/*
 * Draws a frame's 3D items with instancing, so that a run of items sharing mesh, texture and state
 * costs one draw call. collect turns the frame into sorted batches_ and a matching instances_
 * array; draw uploads that array once and walks the batches. init must succeed before draw. Meshes
 * are built on first use by mesh_for and kept until the destructor, while the per-frame vectors
 * are cleared and refilled. Of the two programs, one samples a texture and one does not, and an
 * item's texture id picks between them.
 */
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "engine/render/mesh_geometry.h"

namespace engine {

namespace {

// Locations shared by the vertex layout and the shader.
enum : GLuint {
    // These numbers must match the layout locations in VERTEX_SHADER. I_WORLD to I_MATERIAL must
    // also stay one unbroken range, because upload_mesh loops over it.
    A_POSITION = 0,
    A_NORMAL = 1,
    A_UV = 2,
    I_WORLD = 3,   // four columns: 3..6
    I_NORMAL = 7,  // three columns: 7..9
    I_SHAPE = 10,
    I_ALBEDO = 11,
    I_MATERIAL = 12,
};

// Both shaders start with the variant's defines: TEXTURED multiplies the albedo by a texel.
// Whatever depends on the item alone is worked out per vertex and passed flat, so each fragment
// pays only for what changes across a face.
constexpr const char* VERTEX_SHADER = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 i_world;
layout(location = 7) in vec3 i_normal0;
layout(location = 8) in vec3 i_normal1;
layout(location = 9) in vec3 i_normal2;
layout(location = 10) in vec4 i_shape;
layout(location = 11) in vec4 i_albedo;
layout(location = 12) in vec4 i_material;

uniform mat4 u_view_projection;
uniform int u_mesh_kind;  // 1: cylinder, sized by radii and height; else scaled by i_shape.xyz

out vec3 v_world;
out vec3 v_normal;
flat out vec4 v_albedo;   // sRGB-encoded
flat out vec4 v_surface;  // metallic, roughness^4, the geometry term's k, unshaded
#ifdef TEXTURED
out vec2 v_uv;
#else
flat out vec3 v_base;     // the albedo in linear light
#endif

vec3 to_linear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

void main() {
    vec3 local;
    vec3 normal;
    if (u_mesh_kind == 1) {
        float top = i_shape.x;
        float bottom = i_shape.y;
        float height = i_shape.z;
        float radius = mix(bottom, top, a_position.y + 0.5);
        local = vec3(a_position.x * radius, a_position.y * height, a_position.z * radius);
        if (abs(a_normal.y) > 0.5) {
            normal = a_normal;
        } else {
            // A cone's side leans by the change of radius over the height.
            normal = vec3(a_normal.x * height, bottom - top, a_normal.z * height);
        }
    } else {
        local = a_position * i_shape.xyz;
        normal = a_normal / max(i_shape.xyz, vec3(1e-6));
    }
    vec4 world = i_world * vec4(local, 1.0);
    v_world = world.xyz;
    v_normal = mat3(i_normal0, i_normal1, i_normal2) * normal;
    v_albedo = i_albedo;
    float roughness = clamp(i_material.y, 0.04, 1.0);
    float a = roughness * roughness;
    v_surface = vec4(clamp(i_material.x, 0.0, 1.0), a * a, (roughness + 1.0) * (roughness + 1.0) / 8.0, i_material.z);
#ifdef TEXTURED
    v_uv = a_uv;
#else
    v_base = to_linear(i_albedo.rgb);
#endif
    gl_Position = u_view_projection * world;
}
)";

// Lambert diffuse and GGX specular in linear light; colours come in and go out sRGB-encoded.
// A shoulder curve above 0.6 keeps bright faces from clipping without darkening the mid-tones.
// Nothing here discards or writes depth, so hidden fragments can be rejected before shading.
constexpr const char* FRAGMENT_SHADER = R"(
precision highp float;

in vec3 v_world;
in vec3 v_normal;
flat in vec4 v_albedo;
flat in vec4 v_surface;
#ifdef TEXTURED
in vec2 v_uv;
uniform sampler2D u_texture;
#else
flat in vec3 v_base;
#endif

uniform vec3 u_camera_pos;
uniform vec3 u_sun_dir;
uniform float u_sun_energy;
uniform vec3 u_fill_pos;
uniform float u_fill_energy;
uniform float u_fill_range;

out vec4 o_color;

const float PI = 3.14159265;
const float AMBIENT = 0.22;
const float SHOULDER = 0.6;
const float LOG2_E = 1.44269504;

vec3 to_linear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

vec3 to_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

vec3 tone_map(vec3 c) {
    vec3 over = max(c - SHOULDER, vec3(0.0));
    return min(c, vec3(SHOULDER)) + (1.0 - SHOULDER) * (1.0 - exp2(over * (-LOG2_E / (1.0 - SHOULDER))));
}

// g_v: the view's half of the geometry term, the same for both lights.
vec3 shade(vec3 n, vec3 v, vec3 l, float ndv, float g_v, vec3 f0, vec3 diffuse) {
    float ndl = dot(n, l);
    if (ndl <= 0.0) return vec3(0.0);
    vec3 h = normalize(l + v);
    float ndh = max(dot(n, h), 0.0);
    float x = 1.0 - max(dot(v, h), 0.0);
    float x2 = x * x;
    float a2 = v_surface.y;
    float k = v_surface.z;
    float d = ndh * ndh * (a2 - 1.0) + 1.0;
    float distribution = a2 / (PI * d * d);
    float geometry = g_v * (ndl / (ndl * (1.0 - k) + k));
    vec3 fresnel = f0 + (1.0 - f0) * (x2 * x2 * x);
    vec3 specular = fresnel * (distribution * geometry / (4.0 * ndv * ndl + 1e-4));
    return ((1.0 - fresnel) * diffuse + specular) * ndl;
}

void main() {
    vec4 color = v_albedo;
#ifdef TEXTURED
    color *= texture(u_texture, v_uv);
    vec3 base = to_linear(color.rgb);
#else
    vec3 base = v_base;
#endif
    if (v_surface.w > 0.5) {
        o_color = color;
        return;
    }
    float metallic = v_surface.x;
    float k = v_surface.z;
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(u_camera_pos - v_world);
    float ndv = max(dot(n, v), 1e-4);
    float g_v = ndv / (ndv * (1.0 - k) + k);
    vec3 f0 = mix(vec3(0.04), base, metallic);
    vec3 diffuse = (1.0 - metallic) / PI * base;
    vec3 lit = base * AMBIENT;
    if (u_sun_energy > 0.0) lit += shade(n, v, -u_sun_dir, ndv, g_v, f0, diffuse) * u_sun_energy;
    if (u_fill_energy > 0.0 && u_fill_range > 0.0) {
        vec3 to_light = u_fill_pos - v_world;
        float dist2 = dot(to_light, to_light);
        float window = clamp(1.0 - dist2 / (u_fill_range * u_fill_range), 0.0, 1.0);
        vec3 l = to_light * inversesqrt(max(dist2, 1e-8));
        lit += shade(n, v, l, ndv, g_v, f0, diffuse) * (u_fill_energy * window * window);
    }
    o_color = vec4(to_srgb(tone_map(lit)), color.a);
}
)";

// Goes in front of both shader sources, so the two stages agree on whether v_uv or v_base passes
// between them.
constexpr const char* TEXTURED_DEFINES = "#define TEXTURED 1\n";

int mesh_kind_index(MeshKind kind) { return static_cast<int>(kind); }

// Shapes other than cylinders give 0, so a stray radial_segments on a box neither splits batches
// nor makes a second copy of the mesh. The limit of 512 bounds the mesh size and keeps the value
// well inside its field in collect's key.
int segments_of(const MeshShape& shape) {
    return shape.kind == MeshKind::Cylinder ? std::clamp(shape.radial_segments, 3, 512) : 0;
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    for (auto& [key, mesh] : meshes_) {
        gl_.delete_vertex_arrays(1, &mesh.vao);
        gl_.delete_buffers(1, &mesh.vertices);
        gl_.delete_buffers(1, &mesh.indices);
    }
    if (instance_buffer_ != 0) gl_.delete_buffers(1, &instance_buffer_);
}

// Compiles one variant and stores its uniform locations. The plain variant has no u_texture, a
// case set_frame_uniforms allows for by testing that location.
bool SceneRenderer::build(GlApi& gl, Program& p, bool textured, std::string* error) {
    const std::string defines = textured ? TEXTURED_DEFINES : "";
    const std::string vertex = defines + VERTEX_SHADER;
    const std::string fragment = defines + FRAGMENT_SHADER;
    if (!p.program.build(gl, vertex.c_str(), fragment.c_str(), error)) return false;
    p.view_projection = p.program.uniform("u_view_projection");
    p.mesh_kind = p.program.uniform("u_mesh_kind");
    p.texture = p.program.uniform("u_texture");
    p.camera_pos = p.program.uniform("u_camera_pos");
    p.sun_dir = p.program.uniform("u_sun_dir");
    p.sun_energy = p.program.uniform("u_sun_energy");
    p.fill_pos = p.program.uniform("u_fill_pos");
    p.fill_energy = p.program.uniform("u_fill_energy");
    p.fill_range = p.program.uniform("u_fill_range");
    return true;
}

bool SceneRenderer::init(std::string* error) {
    if (!build(gl_, plain_, false, error) || !build(gl_, textured_, true, error)) return false;
    gl_.gen_buffers(1, &instance_buffer_);
    return true;
}

// GL writes uniforms to the program in use, so draw must have selected p first. The values then
// stay in it, which lets draw call this once per program and frame.
void SceneRenderer::set_frame_uniforms(const Program& p, const Frame3D& frame) {
    const glm::mat4 view_projection = frame.projection * frame.view;
    gl_.uniform_matrix4fv(p.view_projection, 1, GL_FALSE, glm::value_ptr(view_projection));
    gl_.uniform3fv(p.camera_pos, 1, glm::value_ptr(frame.camera_position));
    // Normalising a zero vector would give NaN, so a sun without a direction shines straight down.
    const glm::vec3 sun_dir = glm::length(frame.sun.direction) > 0.0f ? glm::normalize(frame.sun.direction)
                                                                       : glm::vec3(0.0f, -1.0f, 0.0f);
    gl_.uniform3fv(p.sun_dir, 1, glm::value_ptr(sun_dir));
    // A disabled light is sent as energy 0, for which the fragment shader skips its shading.
    gl_.uniform1f(p.sun_energy, frame.sun.enabled ? frame.sun.energy : 0.0f);
    gl_.uniform3fv(p.fill_pos, 1, glm::value_ptr(frame.fill.position));
    gl_.uniform1f(p.fill_energy, frame.fill.enabled ? frame.fill.energy : 0.0f);
    gl_.uniform1f(p.fill_range, frame.fill.range);
    if (p.texture >= 0) gl_.uniform1i(p.texture, 0);
}

// A shape's first use uploads its mesh in the middle of draw, leaving vertex array 0 and a
// different array buffer bound. draw copes because the new vao differs from the one it last bound,
// and bind_instances binds the instance buffer again.
SceneRenderer::Mesh& SceneRenderer::mesh_for(MeshKind kind, int segments) {
    const auto key = std::make_pair(mesh_kind_index(kind), segments);
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    Mesh& mesh = meshes_[key];
    upload_mesh(mesh, kind, segments);
    return mesh;
}

void SceneRenderer::upload_mesh(Mesh& mesh, MeshKind kind, int segments) {
    const MeshGeometry geometry = kind == MeshKind::Box        ? MeshGeometry::unit_box()
                                  : kind == MeshKind::Quad     ? MeshGeometry::unit_quad()
                                                               : MeshGeometry::unit_cylinder(segments);
    gl_.gen_vertex_arrays(1, &mesh.vao);
    gl_.bind_vertex_array(mesh.vao);
    gl_.gen_buffers(1, &mesh.vertices);
    gl_.bind_buffer(GL_ARRAY_BUFFER, mesh.vertices);
    gl_.buffer_data(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry.vertices.size() * sizeof(MeshVertex)),
                    geometry.vertices.data(), GL_STATIC_DRAW);
    gl_.gen_buffers(1, &mesh.indices);
    // The element buffer binding is recorded in the bound vertex array, so this must follow
    // bind_vertex_array, and no other index buffer may be bound until vertex array 0 is back.
    gl_.bind_buffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    gl_.buffer_data(GL_ELEMENT_ARRAY_BUFFER,
                    static_cast<GLsizeiptr>(geometry.indices.size() * sizeof(std::uint32_t)), geometry.indices.data(),
                    GL_STATIC_DRAW);
    mesh.index_count = static_cast<GLsizei>(geometry.indices.size());
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    gl_.enable_vertex_attrib_array(A_POSITION);
    gl_.vertex_attrib_pointer(A_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    gl_.enable_vertex_attrib_array(A_NORMAL);
    gl_.vertex_attrib_pointer(A_NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    gl_.enable_vertex_attrib_array(A_UV);
    gl_.vertex_attrib_pointer(A_UV, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    // A divisor of 1 steps these attributes once per instance instead of once per vertex. Their
    // pointers are left to bind_instances, since they move with each batch.
    for (GLuint loc = I_WORLD; loc <= I_MATERIAL; ++loc) {
        gl_.enable_vertex_attrib_array(loc);
        gl_.vertex_attrib_divisor(loc, 1);
    }
    gl_.bind_vertex_array(0);
}

// GL 3.3 and GLES 3.0 have no draw call with a first-instance argument, so the attribute pointers
// are moved to the batch's start instead. For first = 10, each offset grows by 10 *
// sizeof(Instance). The pointers are stored in the bound vertex array, so the mesh's own must be
// bound already.
void SceneRenderer::bind_instances(std::size_t first) {
    gl_.bind_buffer(GL_ARRAY_BUFFER, instance_buffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const std::size_t base = first * sizeof(Instance);
    const auto at = [&](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    // An attribute holds at most four floats, so the matrix goes in as columns 16 bytes apart:
    // column 2 starts 32 bytes into world.
    for (GLuint c = 0; c < 4; ++c) {
        gl_.vertex_attrib_pointer(I_WORLD + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(Instance, world) + c * 4 * sizeof(float)));
    }
    for (GLuint c = 0; c < 3; ++c) {
        gl_.vertex_attrib_pointer(I_NORMAL + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(Instance, normal) + c * 3 * sizeof(float)));
    }
    gl_.vertex_attrib_pointer(I_SHAPE, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, shape)));
    gl_.vertex_attrib_pointer(I_ALBEDO, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, albedo)));
    gl_.vertex_attrib_pointer(I_MATERIAL, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, material)));
}

void SceneRenderer::add_instance(const DrawItem& item) {
    Instance inst{};
    std::memcpy(inst.world, glm::value_ptr(item.world), sizeof(inst.world));
    // The inverse transpose keeps normals perpendicular under uneven scale: a world scale of (2,
    // 1, 1) scales them by (0.5, 1, 1), and the fragment shader restores unit length.
    const glm::mat3 normal = glm::inverseTranspose(glm::mat3(item.world));
    std::memcpy(inst.normal, glm::value_ptr(normal), sizeof(inst.normal));
    const MeshShape& s = item.shape;
    if (s.kind == MeshKind::Cylinder) {
        // The vertex shader blends the radius along the height: with 1 at the top and 3 at the
        // bottom, the ring at y = -0.5 gets 3 and the one at y = 0.5 gets 1.
        inst.shape[0] = s.top_radius;
        inst.shape[1] = s.bottom_radius;
        inst.shape[2] = s.height;
    } else {
        inst.shape[0] = s.size.x;
        inst.shape[1] = s.size.y;
        // A quad's vertices have z = 0, but the shader also divides the normal by the shape, so z
        // is fixed at 1 whatever size.z holds.
        inst.shape[2] = s.kind == MeshKind::Quad ? 1.0f : s.size.z;
    }
    std::memcpy(inst.albedo, glm::value_ptr(item.material.albedo), sizeof(inst.albedo));
    inst.material[0] = item.material.metallic;
    inst.material[1] = item.material.roughness;
    inst.material[2] = item.material.unshaded ? 1.0f : 0.0f;
    instances_.push_back(inst);
}

// Works in two passes: the first looks up textures and sorts item indices, the second walks them
// in drawing order to build instances_ and batches_ side by side. Opaque items are ordered for few
// state changes, blended ones strictly by depth.
void SceneRenderer::collect(const Frame3D& frame) {
    opaque_keys_.clear();
    blended_depths_.clear();
    item_textures_.clear();
    instances_.clear();
    batches_.clear();
    for (std::size_t i = 0; i < frame.items.size(); ++i) {
        const DrawItem& item = frame.items[i];
        // Id 0 sends the item to the plain program. An entry is pushed for every item, blended or
        // not, because append looks it up by frame index.
        const GLuint texture = item.material.texture ? textures_.get(item.material.texture) : 0;
        item_textures_.push_back(texture);
        // Only the item's origin is measured, so a large item sorts by that point and not by its
        // nearest face.
        const float depth = (frame.view * item.world[3]).z;  // more negative is farther
        if (item.material.blend) {
            blended_depths_.emplace_back(depth, i);
        } else {
            // Packs what an opaque batch must share into one number: kind from bit 60, segments
            // from bit 40, the 32-bit texture id in bits 1 to 32 and culling in bit 0. With
            // texture 7 the low bits are 15 with culling and 14 without, so the two sort apart and
            // form separate batches.
            const std::uint64_t key = (static_cast<std::uint64_t>(mesh_kind_index(item.shape.kind)) << 60) |
                                      (static_cast<std::uint64_t>(segments_of(item.shape)) << 40) |
                                      (static_cast<std::uint64_t>(texture) << 1) |
                                      (item.material.cull_back ? 1u : 0u);
            opaque_keys_.push_back({key, -depth, i});
        }
    }
    // Within a batch nearer items come first, so the depth test can reject what they hide before
    // shading. The index settles ties, as std::sort promises no order among equals.
    std::sort(opaque_keys_.begin(), opaque_keys_.end(), [](const OpaqueKey& a, const OpaqueKey& b) {
        if (a.batch != b.batch) return a.batch < b.batch;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.index < b.index;
    });
    // Farthest first, as blending needs: a view depth of -9 precedes -5. The stable sort keeps
    // items of equal depth in frame order.
    std::stable_sort(blended_depths_.begin(), blended_depths_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    const auto append = [&](std::size_t index, bool blend) {
        const DrawItem& item = frame.items[index];
        const GLuint texture = item_textures_[index];
        const int segments = segments_of(item.shape);
        // Blended items show both sides, whatever their cull_back says.
        const bool cull = blend ? false : item.material.cull_back;
        // Only the latest batch can be extended, which preserves the sorted order: blended items
        // with textures A, B, A make three batches, not two.
        if (batches_.empty() || batches_.back().kind != item.shape.kind || batches_.back().segments != segments ||
            batches_.back().texture != texture || batches_.back().cull_back != cull || batches_.back().blend != blend) {
            batches_.push_back({item.shape.kind, segments, texture, cull, blend, instances_.size(), 0});
        }
        add_instance(item);
        ++batches_.back().count;
    };
    // Opaque items must precede blended ones, which need the finished depth buffer to test
    // against; draw also relies on this, as its loop turns blending on once and never off.
    for (const OpaqueKey& key : opaque_keys_) append(key.index, false);
    for (const auto& [depth, index] : blended_depths_) append(index, true);
}

void SceneRenderer::draw(const Frame3D& frame, RenderStats& stats) {
    // Clearing obeys the scissor test and the write masks, so they are reset first; otherwise
    // settings left by earlier drawing could keep parts of the old frame.
    gl_.disable(GL_SCISSOR_TEST);
    gl_.color_mask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.depth_mask(GL_TRUE);
    gl_.clear_color(frame.clear_color.r, frame.clear_color.g, frame.clear_color.b, frame.clear_color.a);
    gl_.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera or items the cleared target is the whole result, and the stats stay
    // untouched.
    if (!frame.has_camera || frame.items.empty()) return;

    collect(frame);
    gl_.bind_buffer(GL_ARRAY_BUFFER, instance_buffer_);
    const std::size_t bytes = instances_.size() * sizeof(Instance);
    // The buffer only grows, at least doubling each time: a capacity of 1000 bytes becomes 2000
    // when 1200 are needed, and 5000 when 5000 are. Passing nullptr allocates storage that
    // buffer_sub_data then fills.
    if (bytes > instance_capacity_) {
        instance_capacity_ = std::max(bytes, instance_capacity_ * 2);
        gl_.buffer_data(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_), nullptr, GL_STREAM_DRAW);
    }
    gl_.buffer_sub_data(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());

    gl_.active_texture(GL_TEXTURE0);
    gl_.enable(GL_DEPTH_TEST);
    gl_.depth_func(GL_LEQUAL);
    gl_.front_face(GL_CCW);
    gl_.cull_face(GL_BACK);
    // Blending and culling start off to match the local flags below, which the loop trusts instead
    // of asking GL.
    gl_.disable(GL_BLEND);
    gl_.disable(GL_CULL_FACE);

    // Only what differs from the previous batch is sent.
    const Program* current = nullptr;
    // Indexed by textured, since each program keeps its own uniform values. The flags start over
    // with each draw because the camera and lights may have changed.
    bool uniforms_set[2] = {false, false};
    int mesh_kind[2] = {-1, -1};
    bool blending = false;
    bool culling = false;
    GLuint vao = 0;
    GLuint texture = 0;
    for (const Batch& batch : batches_) {
        const bool textured = batch.texture != 0;
        const Program& program = textured ? textured_ : plain_;
        if (&program != current) {
            current = &program;
            gl_.use_program(program.program.id());
            if (!uniforms_set[textured]) {
                set_frame_uniforms(program, frame);
                uniforms_set[textured] = true;
            }
        }
        const int kind = batch.kind == MeshKind::Cylinder ? 1 : 0;
        if (mesh_kind[textured] != kind) {
            gl_.uniform1i(program.mesh_kind, kind);
            mesh_kind[textured] = kind;
        }
        if (batch.blend && !blending) {
            blending = true;
            gl_.enable(GL_BLEND);
            // Alpha has its own factors so that an opaque target stays opaque: drawing 0.5 over 1
            // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
            gl_.blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Blended items are still tested against the opaque depth but do not hide one another.
            gl_.depth_mask(GL_FALSE);
        }
        if (batch.cull_back != culling) {
            culling = batch.cull_back;
            if (culling) {
                gl_.enable(GL_CULL_FACE);
            } else {
                gl_.disable(GL_CULL_FACE);
            }
        }
        Mesh& mesh = mesh_for(batch.kind, batch.segments);
        if (mesh.vao != vao) {
            vao = mesh.vao;
            gl_.bind_vertex_array(vao);
        }
        bind_instances(batch.first);
        if (textured && batch.texture != texture) {
            texture = batch.texture;
            gl_.bind_texture(GL_TEXTURE_2D, texture);
        }
        gl_.draw_elements_instanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(batch.count));
        ++stats.scene_draw_calls;
        if (batch.blend) {
            stats.blended_items += static_cast<int>(batch.count);
        } else {
            stats.opaque_items += static_cast<int>(batch.count);
        }
    }
    stats.items += static_cast<int>(instances_.size());
    // The interface is drawn next into the same target, so depth testing, culling and blending are
    // left off and depth writes on.
    gl_.bind_vertex_array(0);
    gl_.depth_mask(GL_TRUE);
    gl_.disable(GL_BLEND);
    gl_.disable(GL_CULL_FACE);
    gl_.disable(GL_DEPTH_TEST);
}

}  // namespace engine
