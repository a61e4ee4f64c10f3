#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/image/image.h"
#include "engine/render/gl_api.h"

namespace engine {

// GPU copies of images, uploaded on first use and keyed by Image::id. A copy goes when its image
// no longer exists anywhere or has not been drawn for `keep_frames` frames.
class TextureCache {
public:
    // `cpu_mipmaps`: make the smaller levels here instead of through glGenerateMipmap, which a
    // software GL runs slowly (a tenth of a second for a full-screen picture); a GPU does it
    // almost for free.
    TextureCache(GlApi& gl, bool cpu_mipmaps) : gl_(gl), cpu_mipmaps_(cpu_mipmaps) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture for `image`, uploading it when new; 0 for an empty or malformed image.
    GLuint get(const ImageRef& image);
    // Ends a frame: drops copies that are stale.
    void end_frame(int keep_frames);
    void release_all();

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        GLuint texture = 0;
        std::weak_ptr<const Image> image;
        std::int64_t last_used = 0;
    };

    GlApi& gl_;
    bool cpu_mipmaps_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::int64_t frame_ = 0;
};

}  // namespace engine
