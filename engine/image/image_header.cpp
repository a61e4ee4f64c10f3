#include "engine/image/image_header.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace engine {

namespace {

// Markers before a JPEG's frame header: a handful in any real file, a few hundred at most.
constexpr int MAX_JPEG_SEGMENTS = 1024;
// An SVG's root element lies within this much of its start, past any prolog and comments.
constexpr std::size_t SVG_HEAD_BYTES = 64 * 1024;
constexpr std::size_t SVG_TAIL_BYTES = 4 * 1024;
// Units nanosvg converts lengths by, at 96 pixels an inch.
constexpr double PX_PER_INCH = 96.0;

bool read_at(std::FILE* file, long offset, void* out, std::size_t size) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(out, 1, size, file) == size;
}

std::uint32_t be16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t be32(const unsigned char* p) { return (be16(p) << 16) | be16(p + 2); }
std::uint32_t le16(const unsigned char* p) { return (std::uint32_t{p[1]} << 8) | p[0]; }
std::uint32_t le24(const unsigned char* p) { return (std::uint32_t{p[2]} << 16) | le16(p); }
std::uint32_t le32(const unsigned char* p) { return (std::uint32_t{p[3]} << 24) | le24(p); }

std::optional<ImageHeader> sized(ImageKind kind, std::int64_t width, std::int64_t height) {
    if (!image_size_allowed(width, height)) return std::nullopt;
    return ImageHeader{kind, static_cast<int>(width), static_cast<int>(height)};
}

std::optional<ImageHeader> png_header(std::FILE* file) {
    // Signature, then IHDR, which must come first.
    static constexpr unsigned char SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char h[24];
    if (!read_at(file, 0, h, sizeof h) || std::memcmp(h, SIGNATURE, 8) != 0) return std::nullopt;
    if (be32(h + 8) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0) return std::nullopt;
    return sized(ImageKind::Png, be32(h + 16), be32(h + 20));
}

std::optional<ImageHeader> jpeg_header(std::FILE* file) {
    unsigned char soi[2];
    if (!read_at(file, 0, soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8) return std::nullopt;
    long at = 2;
    for (int segment = 0; segment < MAX_JPEG_SEGMENTS; ++segment) {
        unsigned char marker[2];
        if (!read_at(file, at, marker, 2) || marker[0] != 0xFF) return std::nullopt;
        if (marker[1] == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        at += 2;
        const unsigned m = marker[1];
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // no length follows
        if (m == 0xD8 || m == 0xD9 || m == 0xDA) return std::nullopt;  // no frame before the scan
        unsigned char length[2];
        if (!read_at(file, at, length, 2) || be16(length) < 2) return std::nullopt;
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            unsigned char f[5];  // precision, height, width
            if (be16(length) < 7 || !read_at(file, at + 2, f, sizeof f)) return std::nullopt;
            return sized(ImageKind::Jpeg, be16(f + 3), be16(f + 1));
        }
        at += static_cast<long>(be16(length));
    }
    return std::nullopt;
}

std::optional<ImageHeader> webp_header(std::FILE* file) {
    // RIFF container, then the first chunk: a lossy, lossless or extended picture.
    unsigned char h[30] = {};
    if (std::fseek(file, 0, SEEK_SET) != 0) return std::nullopt;
    const std::size_t got = std::fread(h, 1, sizeof h, file);
    if (got < 25 || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WEBP", 4) != 0) return std::nullopt;
    const unsigned char* data = h + 20;
    if (std::memcmp(h + 12, "VP8 ", 4) == 0) {
        if (got < sizeof h) return std::nullopt;
        // Frame tag (a key frame has bit 0 clear), start code, then 14-bit sides.
        if ((data[0] & 1) != 0 || data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return std::nullopt;
        return sized(ImageKind::Webp, le16(data + 6) & 0x3FFF, le16(data + 8) & 0x3FFF);
    }
    if (std::memcmp(h + 12, "VP8L", 4) == 0) {
        if (data[0] != 0x2F) return std::nullopt;
        const std::uint32_t bits = le32(data + 1);
        return sized(ImageKind::Webp, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (std::memcmp(h + 12, "VP8X", 4) == 0 && got >= 30)
        return sized(ImageKind::Webp, std::int64_t{le24(data + 4)} + 1, std::int64_t{le24(data + 7)} + 1);
    return std::nullopt;
}

std::optional<ImageHeader> bmp_header(std::FILE* file) {
    unsigned char h[26];
    if (!read_at(file, 0, h, sizeof h) || h[0] != 'B' || h[1] != 'M') return std::nullopt;
    const std::uint32_t info_size = le32(h + 14);
    if (info_size == 12) return sized(ImageKind::Bmp, le16(h + 18), le16(h + 20));  // OS/2 core header
    if (info_size < 16) return std::nullopt;
    const auto width = static_cast<std::int32_t>(le32(h + 18));
    const auto height = static_cast<std::int32_t>(le32(h + 22));  // negative: rows top down
    return sized(ImageKind::Bmp, width, std::abs(std::int64_t{height}));
}

// --- SVG: the root element's own size, as nanosvg reads it ---

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view skip_space(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    return s;
}

// Past the first `end` in `s`; empty when there is none.
std::string_view past(std::string_view s, std::string_view end) {
    const std::size_t at = s.find(end);
    return at == std::string_view::npos ? std::string_view() : s.substr(at + end.size());
}

// A plain decimal number with an optional fraction and exponent, read off the front of `s`.
// Written out because the standard's locale-free parsers for reals are missing on some targets.
std::optional<double> take_number(std::string_view& s) {
    std::size_t i = 0;
    double value = 0.0;
    bool digits = false;
    if (i < s.size() && s[i] == '+') ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, digits = true) value = value * 10.0 + (s[i] - '0');
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, digits = true, scale *= 0.1)
            value += (s[i] - '0') * scale;
    }
    if (!digits) return std::nullopt;
    if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E') &&
        ((s[i + 1] >= '0' && s[i + 1] <= '9') || s[i + 1] == '-' || s[i + 1] == '+')) {
        std::size_t j = i + 1;
        const bool negative = s[j] == '-';
        if (s[j] == '-' || s[j] == '+') ++j;
        int exponent = 0;
        bool exp_digits = false;
        for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j, exp_digits = true)
            exponent = std::min(exponent * 10 + (s[j] - '0'), 400);
        if (exp_digits) {
            value *= std::pow(10.0, negative ? -exponent : exponent);
            i = j;
        }
    }
    s.remove_prefix(i);
    return value;
}

// A length in pixels; none for a relative one (%, em, ex), which nanosvg resolves from the
// viewBox, or for anything unreadable.
std::optional<double> length_px(std::string_view text) {
    text = skip_space(text);
    const std::optional<double> number = take_number(text);
    if (!number) return std::nullopt;
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    static constexpr std::pair<std::string_view, double> UNITS[] = {
        {"", 1.0},
        {"px", 1.0},
        {"pt", PX_PER_INCH / 72.0},
        {"pc", PX_PER_INCH / 6.0},
        {"mm", PX_PER_INCH / 25.4},
        {"cm", PX_PER_INCH / 2.54},
        {"in", PX_PER_INCH},
    };
    for (const auto& [unit, factor] : UNITS)
        if (text == unit) return *number * factor;
    return std::nullopt;
}

// The viewBox's width and height, its third and fourth numbers.
std::optional<std::array<double, 2>> view_box_size(std::string_view text) {
    double values[4] = {};
    for (double& value : values) {
        while (!text.empty() && (is_space(text.front()) || text.front() == ',')) text.remove_prefix(1);
        const bool negative = !text.empty() && text.front() == '-';
        if (negative) text.remove_prefix(1);
        const std::optional<double> number = take_number(text);
        if (!number) return std::nullopt;
        value = negative ? -*number : *number;
    }
    if (values[2] <= 0.0 || values[3] <= 0.0) return std::nullopt;
    return std::array<double, 2>{values[2], values[3]};
}

std::optional<ImageHeader> svg_header(std::FILE* file) {
    std::string head(SVG_HEAD_BYTES, '\0');
    if (std::fseek(file, 0, SEEK_SET) != 0) return std::nullopt;
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::string_view s = head;
    if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    // Past the XML declaration, comments and a doctype to the root element, which must be <svg>.
    for (;;) {
        s = skip_space(s);
        if (s.starts_with("<?")) {
            s = past(s, "?>");
        } else if (s.starts_with("<!--")) {
            s = past(s, "-->");
        } else if (s.starts_with("<!")) {
            const std::size_t close = s.find('>');
            const std::size_t open = s.find('[');
            s = open < close ? past(past(s, "]"), ">") : past(s, ">");
        } else {
            break;
        }
    }
    if (!s.starts_with("<svg") || s.size() < 5 || !(is_space(s[4]) || s[4] == '>' || s[4] == '/'))
        return std::nullopt;
    s.remove_prefix(4);
    std::optional<double> width, height;
    std::optional<std::array<double, 2>> view_box;
    for (;;) {
        s = skip_space(s);
        if (s.empty()) return std::nullopt;  // the start tag never ends within the head
        if (s.front() == '>' || s.front() == '/') break;
        const std::size_t name_end = s.find_first_of("= \t\r\n/>");
        if (name_end == 0 || name_end == std::string_view::npos) return std::nullopt;
        const std::string_view name = s.substr(0, name_end);
        s = skip_space(s.substr(name_end));
        if (s.empty() || s.front() != '=') continue;  // an attribute without a value
        s = skip_space(s.substr(1));
        if (s.empty() || (s.front() != '"' && s.front() != '\'')) return std::nullopt;
        const std::size_t value_end = s.find(s.front(), 1);
        if (value_end == std::string_view::npos) return std::nullopt;
        const std::string_view value = s.substr(1, value_end - 1);
        s.remove_prefix(value_end + 1);
        if (name == "width") width = length_px(value);
        if (name == "height") height = length_px(value);
        if (name == "viewBox") view_box = view_box_size(value);
    }
    // A cut-off document still parses into a part of its drawing; the end of its root must be
    // there (near the end of the file, past any closing comments).
    if (s.front() != '/') {
        if (std::fseek(file, 0, SEEK_END) != 0) return std::nullopt;
        const long size = std::ftell(file);
        if (size < 0) return std::nullopt;
        const long from = std::max(0L, size - static_cast<long>(SVG_TAIL_BYTES));
        std::string tail(static_cast<std::size_t>(size - from), '\0');
        if (!read_at(file, from, tail.data(), tail.size()) || tail.find("</svg") == std::string::npos)
            return std::nullopt;
    }
    if (!width && view_box) width = (*view_box)[0];
    if (!height && view_box) height = (*view_box)[1];
    if (!width || !height || *width <= 0.0 || *height <= 0.0) return ImageHeader{ImageKind::Svg, 0, 0};
    // Drawn at whole pixels, each side rounded up as nanosvg does.
    const double w = std::ceil(*width);
    const double h = std::ceil(*height);
    if (!(w <= MAX_IMAGE_SIDE && h <= MAX_IMAGE_SIDE)) return std::nullopt;
    return sized(ImageKind::Svg, static_cast<std::int64_t>(w), static_cast<std::int64_t>(h));
}

}  // namespace

std::optional<ImageKind> image_kind_for_path(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == "png") return ImageKind::Png;
    if (ext == "jpg" || ext == "jpeg") return ImageKind::Jpeg;
    if (ext == "webp") return ImageKind::Webp;
    if (ext == "bmp") return ImageKind::Bmp;
    if (ext == "svg") return ImageKind::Svg;
    return std::nullopt;
}

bool image_size_allowed(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE &&
           width * height <= MAX_IMAGE_PIXELS;
}

std::optional<ImageHeader> read_image_header(std::FILE* file, ImageKind kind) {
    if (!file) return std::nullopt;
    std::optional<ImageHeader> header;
    switch (kind) {
        case ImageKind::Png: header = png_header(file); break;
        case ImageKind::Jpeg: header = jpeg_header(file); break;
        case ImageKind::Webp: header = webp_header(file); break;
        case ImageKind::Bmp: header = bmp_header(file); break;
        case ImageKind::Svg: header = svg_header(file); break;
    }
    std::clearerr(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return std::nullopt;
    return header;
}

}  // namespace engine
