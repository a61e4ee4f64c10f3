#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/render/font_library.h"
#include "engine/render/gl_api.h"

namespace engine {

// Coverage masks of rasterised glyphs packed in one single-channel texture, per face, pixel size
// and codepoint, so text of many sizes draws from one texture without resampling. The texture
// starts small and doubles each time it fills, up to MAX_SIZE; only then does it start over.
class GlyphAtlas {
public:
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // in the atlas; w or h 0 for blanks
        int dx = 0, dy = 0;              // top-left of the mask from the pen on the baseline
    };

    GlyphAtlas(GlApi& gl, FontLibrary& fonts);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Null when the atlas is full: the caller draws what it has queued, calls clear() and asks
    // again. A full atlas below MAX_SIZE grows on clear(), so texture() and size() change then.
    const Glyph* find(int face, int px, std::uint32_t codepoint);
    void clear();

    GLuint texture() const { return texture_; }
    int size() const { return size_; }

    static constexpr int FIRST_SIZE = 512;
    static constexpr int MAX_SIZE = 2048;

private:
    void make_texture();

    bool rasterise(int face, int px, std::uint32_t codepoint, Glyph& out);

    GlApi& gl_;
    FontLibrary& fonts_;
    GLuint texture_ = 0;
    int size_ = FIRST_SIZE;
    bool full_ = false;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
};

}  // namespace engine
