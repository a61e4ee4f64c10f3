#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// SDL_ttf's own declaration, repeated so that users of this header need no SDL headers.
typedef struct _TTF_Font TTF_Font;

namespace engine {

// One glyph of a laid-out line: which font face draws it and where its pen position lies.
struct PlacedGlyph {
    int face = 0;
    std::uint32_t codepoint = 0;
    int x = 0;  // pen position from the line's left edge, pixels
};

// A single line of text at one pixel size. Measuring and drawing both go through this, so the
// measured width is the drawn one.
struct TextLayout {
    int px = 0;
    int width = 0;   // pen advance after the last glyph
    int ascent = 0;  // baseline below the line box's top
    int height = 0;  // line box height
    std::vector<PlacedGlyph> glyphs;
};

// Fonts found through fontconfig and opened with SDL_ttf: a primary family, plus, per codepoint the
// primary lacks, the first installed face that has it. Faces are opened lazily per pixel size.
// A family beginning with "/" is a font file bundled with the game, used alone without fontconfig
// (the browser build has no fontconfig).
class FontLibrary {
public:
    static std::unique_ptr<FontLibrary> create(const std::string& family, std::string* error);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The whole pixel size a font_px is drawn at; fonts are rasterised per pixel size.
    static int pixel_size(float font_px);

    TextLayout layout(const std::string& utf8, float font_px);
    int line_height(float font_px);

    // The opened face at a pixel size, or null when the file cannot be opened.
    TTF_Font* font(int face, int px);
    const std::string& face_path(int face) const { return paths_[static_cast<std::size_t>(face)]; }
    // The face that draws a codepoint: 0 (the primary) unless a fallback has it and the primary lacks it.
    int face_for(std::uint32_t codepoint);

private:
    FontLibrary() = default;
    int find_fallback(std::uint32_t codepoint);

    [[maybe_unused]] void* config_ = nullptr;  // FcConfig, kept opaque to spare users the fontconfig header
    std::vector<std::string> paths_;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
    std::unordered_map<std::uint32_t, int> face_of_codepoint_;
    bool ttf_started_ = false;
};

}  // namespace engine
