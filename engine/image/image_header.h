#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace engine {

// The picture kinds a pack may hold. A file's kind is told by its extension alone, never guessed
// from its content, so a file of one kind named as another is refused instead of decoded.
enum class ImageKind { Png, Jpeg, Webp, Bmp, Svg };

// Decoders allocate pixels from the size a header claims, and a file of a few bytes may claim
// any size: nothing larger than this is decoded.
constexpr int MAX_IMAGE_SIDE = 8192;
constexpr std::int64_t MAX_IMAGE_PIXELS = std::int64_t{8192} * 4096;

// By the lower-case extension: png, jpg, jpeg, webp, bmp, svg; none for anything else.
std::optional<ImageKind> image_kind_for_path(const std::string& path);

// Both sides at least 1 and within the limits above.
bool image_size_allowed(std::int64_t width, std::int64_t height);

struct ImageHeader {
    ImageKind kind = ImageKind::Png;
    // The size the header claims. An SVG whose root element names no size of its own (neither
    // width and height nor a viewBox) has 0 × 0: its size comes from its drawing.
    int width = 0;
    int height = 0;
};

// The header of a `kind` picture at the start of `file`, read without decoding any pixels; the
// file is left at its start. None when the content is not of that kind, ends before its size,
// or claims a size beyond the limits.
std::optional<ImageHeader> read_image_header(std::FILE* file, ImageKind kind);

}  // namespace engine
