/*
 * Uploads an image with its full mip chain the first time it is asked for and returns the same
 * texture afterwards. get() stamps an entry with the current frame number; end_frame() compares
 * these stamps with frame_, deletes what is stale and then advances the counter.
 */
#include "engine/render/texture_cache.h"

#include "engine/render/mip_level.h"

namespace engine {

TextureCache::~TextureCache() { release_all(); }

void TextureCache::release_all() {
    for (auto& [id, entry] : entries_) gl_.delete_textures(1, &entry.texture);
    entries_.clear();
}

GLuint TextureCache::get(const ImageRef& image) {
    // The pixel buffer must hold four bytes per pixel, since GL reads that many from it: a 2 x 2
    // image needs at least 16. The product is taken in size_t so that large sides don't overflow
    // int.
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->rgba.size() < static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4) {
        return 0;
    }
    auto it = entries_.find(image->id);
    if (it != entries_.end()) {
        it->second.last_used = frame_;
        return it->second.texture;
    }
    Entry entry;
    entry.image = image;
    entry.last_used = frame_;
    gl_.gen_textures(1, &entry.texture);
    gl_.bind_texture(GL_TEXTURE_2D, entry.texture);
    gl_.pixel_storei(GL_UNPACK_ALIGNMENT, 1);
    gl_.tex_image_2d(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->rgba.data());
    if (cpu_mipmaps_) {
        MipLevel level;
        const std::uint8_t* above = image->rgba.data();
        int w = image->width;
        int h = image->height;
        // Runs until both sides are 1: the mipmapping filter set below needs every level down to 1
        // x 1.
        for (GLint n = 1; w > 1 || h > 1; ++n) {
            // `above` may point into the old `level`, which is replaced only after below() has
            // returned.
            level = MipLevel::below(above, w, h);
            gl_.tex_image_2d(GL_TEXTURE_2D, n, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             level.rgba.data());
            w = level.width;
            h = level.height;
            above = level.rgba.data();
        }
    } else {
        gl_.generate_mipmap(GL_TEXTURE_2D);
    }
    gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLuint texture = entry.texture;
    entries_.emplace(image->id, std::move(entry));
    return texture;
}

void TextureCache::end_frame(int keep_frames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With keep_frames = 2, a texture last used in frame 5 survives the end of frame 7 and
        // goes at the end of frame 8 (8 - 5 > 2).
        if (it->second.image.expired() || frame_ - it->second.last_used > keep_frames) {
            gl_.delete_textures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

}  // namespace engine
