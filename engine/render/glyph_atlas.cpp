/*
 * Packs glyph coverage masks into one single-channel texture, filling it in rows called shelves.
 * find() returns a cached glyph or has rasterise() draw it with SDL_ttf, crop it and upload it at
 * the shelf position. When no room is left, find() gives null and full_ stays set until clear()
 * empties the atlas and, if allowed, enlarges it. The GL context must be current for each of these
 * steps.
 */
#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <vector>

#include <SDL_ttf.h>

namespace engine {

namespace {

constexpr int PADDING = 1;  // keeps linear sampling from bleeding between neighbours

std::uint64_t key_of(int face, int px, std::uint32_t cp) {
    // The codepoint fills the low 32 bits, the size the next 16, the face the rest: face 1, size
    // 16, codepoint 0x41 gives 0x0001001000000041. Sizes from pixel_size() stop at 512, so they
    // fit.
    return (static_cast<std::uint64_t>(face) << 48) | (static_cast<std::uint64_t>(px) << 32) | cp;
}

}  // namespace

GlyphAtlas::GlyphAtlas(GlApi& gl, FontLibrary& fonts) : gl_(gl), fonts_(fonts) { make_texture(); }

void GlyphAtlas::make_texture() {
    if (texture_ != 0) gl_.delete_textures(1, &texture_);
    gl_.gen_textures(1, &texture_);
    gl_.bind_texture(GL_TEXTURE_2D, texture_);
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_), 0);
    gl_.pixel_storei(GL_UNPACK_ALIGNMENT, 1);
    gl_.tex_image_2d(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
    gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlyphAtlas::~GlyphAtlas() {
    if (texture_ != 0) gl_.delete_textures(1, &texture_);
}

void GlyphAtlas::clear() {
    // Pointers handed out by find() dangle from here on, and old texture positions may be reused.
    glyphs_.clear();
    shelf_x_ = shelf_y_ = shelf_h_ = 0;
    // Growth happens only after a glyph failed to fit; otherwise the same texture is refilled.
    if (full_ && size_ < MAX_SIZE) {
        size_ *= 2;
        make_texture();
    }
    full_ = false;
}

const GlyphAtlas::Glyph* GlyphAtlas::find(int face, int px, std::uint32_t codepoint) {
    const std::uint64_t key = key_of(face, px, codepoint);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return &it->second;
    Glyph glyph;
    if (!rasterise(face, px, codepoint, glyph)) return nullptr;
    return &glyphs_.emplace(key, glyph).first->second;
}

bool GlyphAtlas::rasterise(int face, int px, std::uint32_t codepoint, Glyph& out) {
    TTF_Font* font = fonts_.font(face, px);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (font == nullptr || TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0 ||
        maxx <= minx || maxy <= miny) {
        // True with an empty glyph means "nothing to draw", which find() caches; false is kept for
        // a full atlas.
        out = Glyph{};  // blank: only its advance matters, and layout has that
        return true;
    }
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) {
        out = Glyph{};
        return true;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) {
        out = Glyph{};
        return true;
    }
    // SDL_ttf puts the pen at x = max(0, -minx) and the baseline at y = ascent of the face.
    const int origin_x = std::max(0, -minx);
    const int baseline = TTF_FontAscent(font);
    // The box from the metrics, one pixel wider each way in case antialiasing spills past it.
    const int x0 = std::clamp(origin_x + minx - 1, 0, rgba->w);
    const int x1 = std::clamp(origin_x + maxx + 1, 0, rgba->w);
    const int y0 = std::clamp(baseline - maxy - 1, 0, rgba->h);
    const int y1 = std::clamp(baseline - miny + 1, 0, rgba->h);
    const int w = x1 - x0;
    const int h = y1 - y0;
    if (w <= 0 || h <= 0) {
        SDL_FreeSurface(rgba);
        out = Glyph{};
        return true;
    }
    // A glyph too wide for the rest of the shelf opens a new one below the tallest glyph so far. A
    // first glyph 10 wide covers columns 1 to 10 and the next starts at 12, leaving column 11
    // empty.
    if (shelf_x_ + w + PADDING > size_) {
        shelf_y_ += shelf_h_ + PADDING;
        shelf_x_ = 0;
        shelf_h_ = 0;
    }
    if (shelf_y_ + h + PADDING > size_ || w + PADDING > size_) {
        SDL_FreeSurface(rgba);
        full_ = true;
        return false;
    }
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The glyph was rendered white, so its coverage is in alpha, the fourth byte of
            // RGBA32. Rows are stepped by pitch because a surface may pad them.
            mask[static_cast<std::size_t>(y * w + x)] = pixels[(y0 + y) * rgba->pitch + (x0 + x) * 4 + 3];
        }
    }
    SDL_FreeSurface(rgba);
    out.x = shelf_x_ + PADDING;
    out.y = shelf_y_ + PADDING;
    out.w = w;
    out.h = h;
    // Offsets from pen and baseline to the cropped box, y downwards: baseline 20 and maxy 12 give
    // y0 = 7 and dy = -13.
    out.dx = x0 - origin_x;
    out.dy = y0 - baseline;
    gl_.bind_texture(GL_TEXTURE_2D, texture_);
    // Mask rows are w bytes with no padding; the default alignment of 4 would skew widths that are
    // not multiples of four.
    gl_.pixel_storei(GL_UNPACK_ALIGNMENT, 1);
    gl_.tex_sub_image_2d(GL_TEXTURE_2D, 0, out.x, out.y, w, h, GL_RED, GL_UNSIGNED_BYTE, mask.data());
    shelf_x_ += w + PADDING;
    shelf_h_ = std::max(shelf_h_, h);
    return true;
}

}  // namespace engine
