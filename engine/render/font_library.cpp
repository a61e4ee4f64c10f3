/*
 * Turns UTF-8 text into positioned glyphs, choosing for each codepoint a font file that has it.
 * create() resolves the primary path, starts SDL_ttf and proves that the font opens; layout() then
 * decodes the text, asks face_for() for a face and font() for that face at the wanted size. A face
 * is an index into paths_, which only grows, so indices kept in the caches and in finished layouts
 * stay valid. Open fonts and codepoint answers are both cached on first use.
 */
#include "engine/render/font_library.h"

#include <algorithm>
#include <cmath>

#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

namespace engine {

namespace {

constexpr int PROBE_PX = 16;  // coverage does not depend on the size; any opened size answers it
constexpr int MAX_PX = 512;

#ifndef __EMSCRIPTEN__
FcConfig* as_config(void* p) { return static_cast<FcConfig*>(p); }
#endif

// Decodes one UTF-8 sequence at `i`, advancing it; malformed input gives U+FFFD.
std::uint32_t next_codepoint(const std::string& s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[k])); };
    const std::uint32_t b0 = byte(i);
    int extra = 0;
    std::uint32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // Each continuation byte adds six bits: for E2 82 AC, cp starts as 2, becomes 0x82, then
    // 0x20AC.
    for (int k = 1; k <= extra; ++k) {
        const std::size_t at = i + static_cast<std::size_t>(k);
        if (at >= s.size() || (byte(at) & 0xC0) != 0x80) {
            // Resume at the offending byte, not past it, so an ASCII letter following a cut-off
            // sequence is still decoded.
            i = at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(at) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

#ifndef __EMSCRIPTEN__
std::string match_family(FcConfig* config, const std::string& family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern == nullptr) return {};
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Fontconfig answers with the nearest font it has, so the path may belong to another family
    // than the one asked for.
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string path;
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to match, so it is copied before the pattern is destroyed.
        path = reinterpret_cast<const char*>(file);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}
#endif

}  // namespace

std::unique_ptr<FontLibrary> FontLibrary::create(const std::string& family, std::string* error) {
    std::unique_ptr<FontLibrary> lib(new FontLibrary());
    std::string path;
    if (family.starts_with("/")) {
        // A font file bundled with the game: no fontconfig, and no fallback faces.
        path = family;
    } else {
#ifndef __EMSCRIPTEN__
        lib->config_ = FcInitLoadConfigAndFonts();
        if (lib->config_ == nullptr) {
            if (error) *error = "fontconfig could not load its configuration";
            return nullptr;
        }
        path = match_family(as_config(lib->config_), family.empty() ? "DejaVu Sans" : family);
#endif
    }
    if (path.empty()) {
        if (error) *error = "no font found for " + family;
        return nullptr;
    }
    // The primary must be the first path: font(0, ...) and the fallback search take index 0 to
    // mean it.
    lib->paths_.push_back(path);
    if (TTF_Init() != 0) {
        if (error) *error = std::string("TTF_Init: ") + TTF_GetError();
        return nullptr;
    }
    // Set only once TTF_Init has succeeded, so the destructor calls TTF_Quit only for a library
    // that started, even after an early return.
    lib->ttf_started_ = true;
    if (lib->font(0, PROBE_PX) == nullptr) {
        if (error) *error = "cannot open font " + path;
        return nullptr;
    }
    return lib;
}

FontLibrary::~FontLibrary() {
    // Fonts must be closed while SDL_ttf is still running, so this loop comes before TTF_Quit.
    for (auto& [key, font] : fonts_) {
        if (font != nullptr) TTF_CloseFont(font);
    }
    fonts_.clear();
    if (ttf_started_) TTF_Quit();
#ifndef __EMSCRIPTEN__
    if (config_ != nullptr) FcConfigDestroy(as_config(config_));
#endif
}

int FontLibrary::pixel_size(float font_px) {
    // Written as a negation so that NaN also gives 1. Further down, 0.4 rounds to 0 and is raised
    // to 1, 13.5 becomes 14, and 700 is cut to 512.
    if (!(font_px > 0.0f)) return 1;
    return std::clamp(static_cast<int>(std::lround(font_px)), 1, MAX_PX);
}

TTF_Font* FontLibrary::font(int face, int px) {
    if (face < 0 || static_cast<std::size_t>(face) >= paths_.size()) return nullptr;
    const auto key = std::make_pair(face, px);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* opened = TTF_OpenFont(paths_[static_cast<std::size_t>(face)].c_str(), px);
    if (opened != nullptr) TTF_SetFontHinting(opened, TTF_HINTING_LIGHT);
    // A failed open is stored as null too, so the same file and size are not tried again.
    fonts_.emplace(key, opened);
    return opened;
}

int FontLibrary::face_for(std::uint32_t codepoint) {
    auto it = face_of_codepoint_.find(codepoint);
    if (it != face_of_codepoint_.end()) return it->second;
    int face = 0;
    TTF_Font* primary = font(0, PROBE_PX);
    // Only a codepoint the primary lacks pays for the fontconfig search. The result is cached even
    // when it is 0 for want of a fallback, so the search is not repeated.
    if (primary != nullptr && TTF_GlyphIsProvided32(primary, codepoint) == 0) face = find_fallback(codepoint);
    face_of_codepoint_.emplace(codepoint, face);
    return face;
}

int FontLibrary::find_fallback(std::uint32_t codepoint) {
#ifdef __EMSCRIPTEN__
    static_cast<void>(codepoint);
    return 0;
#else
    // A library created from a font file path has no configuration, so its missing glyphs stay
    // with the primary.
    if (config_ == nullptr) return 0;
    FcConfig* config = as_config(config_);
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, codepoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    int face = 0;
    if (set != nullptr) {
        for (int i = 0; i < set->nfont && face == 0; ++i) {
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
                FcCharSetHasChar(has, codepoint) == FcFalse ||
                FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
                continue;
            }
            const std::string path = reinterpret_cast<const char*>(file);
            auto known = std::find(paths_.begin(), paths_.end(), path);
            // When the path is new, the end position is the index push_back is about to fill: with
            // one path known, candidate is 1. It is computed first because push_back may
            // invalidate the iterator.
            int candidate = static_cast<int>(known - paths_.begin());
            if (known == paths_.end()) paths_.push_back(path);
            TTF_Font* f = font(candidate, PROBE_PX);
            // The opened font is asked again because TTF_OpenFont loads a file's first face, while
            // fontconfig may have described another face of a collection. Candidate 0 is the
            // primary, which was already found lacking.
            if (candidate != 0 && f != nullptr && TTF_GlyphIsProvided32(f, codepoint) != 0) face = candidate;
        }
        FcFontSetDestroy(set);
    }
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return face;  // nothing has it: the primary draws its missing-glyph box
#endif
}

int FontLibrary::line_height(float font_px) {
    TTF_Font* f = font(0, pixel_size(font_px));
    return f != nullptr ? TTF_FontHeight(f) : pixel_size(font_px);
}

TextLayout FontLibrary::layout(const std::string& utf8, float font_px) {
    TextLayout out;
    out.px = pixel_size(font_px);
    TTF_Font* primary = font(0, out.px);
    if (primary == nullptr) return out;
    out.ascent = TTF_FontAscent(primary);
    out.height = TTF_FontHeight(primary);
    int pen = 0;
    int prev_face = -1;
    std::uint32_t prev = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::uint32_t cp = next_codepoint(utf8, i);
        if (cp < 0x20 || cp == 0x7F) continue;  // one line: control characters draw nothing
        const int face = face_for(cp);
        TTF_Font* f = font(face, out.px);
        if (f == nullptr) continue;
        // Kerning is defined between glyphs of one font, so it applies only while the face
        // repeats. With advances 10 and 8 and a kerning of -1, the pens lie at 0 and 9 and the
        // width is 17.
        if (face == prev_face) pen += TTF_GetFontKerningSizeGlyphs32(f, prev, cp);
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
        out.glyphs.push_back({face, cp, pen});
        pen += advance;
        prev_face = face;
        prev = cp;
    }
    out.width = pen;
    return out;
}

}  // namespace engine
