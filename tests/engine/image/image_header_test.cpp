// A picture's kind comes from its name and its size from its header, read before any pixels:
// content of another kind and sizes past the limits are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/image_header.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, as PNG stores its numbers: 640 becomes 0, 0, 2, 128.
Bytes be32(std::uint32_t v) { return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}; }
// Least significant byte first, as RIFF and BMP store theirs: 640 becomes 128, 2, 0, 0.
Bytes le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Signature, then an IHDR chunk with its length of 13. The width sits at bytes 16 to 19 and the
// height at 20 to 23, which the cut cases rely on. The checksum is plain zero, and the good cases
// expect a size all the same.
Bytes png(std::uint32_t w, std::uint32_t h) {
    return join({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, be32(13), text("IHDR"), be32(w), be32(h),
                 {8, 6, 0, 0, 0}, be32(0)});
}

// Start of image, an APP0 segment, a fill byte, then the frame header of `sof` kind.
Bytes jpeg(std::uint16_t w, std::uint16_t h, std::uint8_t sof = 0xC0) {
    // Segment lengths count their own two bytes: 6 is 2 plus "JFIF", and 0x11 is 17, 8 plus three
    // bytes for each of 3 components. The height comes before the width, both with the high byte
    // first.
    return join({{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F'},
                 {0xFF, 0xFF, sof, 0x00, 0x11, 8, std::uint8_t(h >> 8), std::uint8_t(h), std::uint8_t(w >> 8),
                  std::uint8_t(w), 3},
                 Bytes(9, 0)});
}

// The RIFF size counts what follows it: "WEBP", the chunk name and the chunk size make 12 bytes,
// plus the data.
Bytes riff(const std::string& chunk, const Bytes& data) {
    return join({text("RIFF"), le32(std::uint32_t(data.size() + 12)), text("WEBP"), text(chunk),
                 le32(std::uint32_t(data.size())), data});
}

Bytes webp_lossless(std::uint32_t w, std::uint32_t h) {
    // Both sides are stored less one, in 14 bits each, the width lowest: 2 x 3 becomes 1 | (2 <<
    // 14) = 32769.
    return riff("VP8L", join({{0x2F}, le32((w - 1) | ((h - 1) << 14)), Bytes(8, 0)}));
}

Bytes webp_lossy(std::uint16_t w, std::uint16_t h) {
    // Three bytes of frame tag, the start code 9D 01 2A, then width and height as 16-bit numbers
    // with the low byte first.
    return riff("VP8 ", {0x50, 0x02, 0x00, 0x9D, 0x01, 0x2A, std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h),
                         std::uint8_t(h >> 8), 0, 0});
}

Bytes webp_extended(std::uint32_t w, std::uint32_t h) {
    // The canvas is stored less one in 24 bits per side, so a width of 2^24 still fits, as
    // 0xFFFFFF.
    const std::uint32_t wm = w - 1, hm = h - 1;
    return riff("VP8X", {0, 0, 0, 0, std::uint8_t(wm), std::uint8_t(wm >> 8), std::uint8_t(wm >> 16), std::uint8_t(hm),
                         std::uint8_t(hm >> 8), std::uint8_t(hm >> 16)});
}

// A 14-byte file header and a 40-byte info header, hence pixels at 54. A negative height means
// rows stored from the top down; the cast keeps its two's complement bits, so -90 is written as
// 0xFFFFFFA6.
Bytes bmp(std::int32_t w, std::int32_t h) {
    return join({text("BM"), le32(70), le32(0), le32(54), le32(40), le32(std::uint32_t(w)), le32(std::uint32_t(h)),
                 {1, 0, 32, 0}, Bytes(24, 0)});
}

// The older 12-byte header, with 16-bit sides and pixels at 14 + 12 = 26.
Bytes bmp_core(std::uint16_t w, std::uint16_t h) {
    return join({text("BM"), le32(32), le32(0), le32(26), le32(12),
                 {std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8), 1, 0, 24, 0}});
}

Bytes svg(const std::string& root_attributes, const std::string& before = "") {
    return text(before + "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root_attributes +
                "><rect width=\"1\" height=\"1\"/></svg>\n");
}

// Meant for a `keep` within the size; a larger one would pad with zeros instead of cutting.
Bytes cut(Bytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

class ImageHeaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

    // Passes the bytes through a real file, since the reader takes a FILE pointer. The same path
    // is rewritten for each case.
    std::optional<ImageHeader> header_of(ImageKind kind, const Bytes& bytes) {
        const std::string path = folder.path() + "/picture";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before fopen reads the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return std::nullopt;
        std::optional<ImageHeader> header = read_image_header(file, kind);
        // Left at the start, for the decoder that reads on.
        EXPECT_EQ(std::ftell(file), 0);
        std::fclose(file);
        return header;
    }

    kelbix::testing::TempFolder folder{"kelbix-header"};
};

// Upper and lower case count alike, and only the last extension of the last path part matters:
// "a.png.import" and "pack.png/name" have no picture kind.
TEST(ImageKind, ComesFromTheExtensionAlone) {
    const struct {
        const char* path;
        std::optional<ImageKind> kind;
    } cases[] = {
        {"pack/a.png", ImageKind::Png},    {"pack/B.JPG", ImageKind::Jpeg},   {"pack/c.jpeg", ImageKind::Jpeg},
        {"pack/d.WebP", ImageKind::Webp},  {"pack/e.bmp", ImageKind::Bmp},    {"pack/f.svg", ImageKind::Svg},
        {"pack/g.gif", std::nullopt},      {"pack/h.tga", std::nullopt},      {"pack/png", std::nullopt},
        {"pack.png/name", std::nullopt},   {"pack/a.png.import", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(image_kind_for_path(c.path), c.kind) << c.path;
}

TEST_F(ImageHeaderTest, EachKindTellsItsSize) {
    // The largest PNG has 8192 x 4096 = 33554432 pixels. In an SVG an inch is 96 pixels and a
    // fraction rounds up, so 10.2 gives 11. A viewBox gives the size through its last two numbers
    // when width and height are absent or in percent. The commented tag in the prolog must not be
    // taken for the root. An SVG with no size at all is accepted as 0 x 0, unlike a PNG of no
    // width.
    const struct {
        const char* name;
        ImageKind kind;
        Bytes bytes;
        int width, height;
    } cases[] = {
        {"png", ImageKind::Png, png(640, 480), 640, 480},
        {"png at both limits", ImageKind::Png, png(8192, 4096), 8192, 4096},
        {"baseline jpeg", ImageKind::Jpeg, jpeg(4000, 3000), 4000, 3000},
        {"progressive jpeg", ImageKind::Jpeg, jpeg(300, 500, 0xC2), 300, 500},
        {"lossless webp", ImageKind::Webp, webp_lossless(2, 3), 2, 3},
        {"lossy webp", ImageKind::Webp, webp_lossy(1920, 1080), 1920, 1080},
        {"extended webp", ImageKind::Webp, webp_extended(4096, 8192), 4096, 8192},
        {"bmp", ImageKind::Bmp, bmp(30, 90), 30, 90},
        {"bmp top down", ImageKind::Bmp, bmp(30, -90), 30, 90},
        {"os/2 bmp", ImageKind::Bmp, bmp_core(7, 5), 7, 5},
        {"svg in pixels", ImageKind::Svg, svg(R"(width="1080" height="1920" viewBox="0 0 10 10")"), 1080, 1920},
        {"svg in inches, rounded up", ImageKind::Svg, svg(R"(width="1in" height='10.2px')"), 96, 11},
        {"svg sized by its viewBox", ImageKind::Svg, svg(R"(viewBox="-5,0 300 200")"), 300, 200},
        {"svg in percent takes its viewBox", ImageKind::Svg, svg(R"(width="100%" height="50%" viewBox="0 0 64 32")"),
         64, 32},
        {"svg after a prolog", ImageKind::Svg,
         svg(R"(width="4" height="4")", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- <svg width=\"9999999\"> -->\n"
                                         "<!DOCTYPE svg [ <!ENTITY a \"b\"> ]>\n"),
         4, 4},
        {"svg without a size of its own", ImageKind::Svg, svg(""), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ImageHeader> header = header_of(c.kind, c.bytes);
        // Fatal, because the checks below dereference the header.
        ASSERT_TRUE(header);
        EXPECT_EQ(header->kind, c.kind);
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
    }
}

TEST_F(ImageHeaderTest, OtherContentHugeSizesAndCutFilesAreRefused) {
    // 8192 x 4097 keeps both sides in range and fails on the pixel count alone. INT32_MIN has no
    // positive counterpart in 32 bits, so it cannot simply be negated like other top-down heights.
    // 2000 inches are 192000 pixels, and the small viewBox must not hide that. The PNG cut at 18
    // ends inside the width, the JPEG cut at 16 just before the height. The SVG cut at 70 still
    // has its whole start tag, size included, and is refused because the drawing never ends.
    const struct {
        const char* name;
        ImageKind kind;
        Bytes bytes;
    } cases[] = {
        // Content of another kind than the name says.
        {"png named jpeg", ImageKind::Jpeg, png(4, 4)},
        {"jpeg named png", ImageKind::Png, jpeg(4, 4)},
        {"gimp file named bmp", ImageKind::Bmp, join({text("gimp xcf file"), {0}, be32(0x7FFFFFFF), be32(0x7FFFFFFF),
                                                      Bytes(15, 0)})},
        {"wave named webp", ImageKind::Webp, join({text("RIFF"), le32(30), text("WAVEfmt "), Bytes(26, 0)})},
        {"html named svg", ImageKind::Svg, text("<html><svg width=\"4\" height=\"4\"></svg></html>")},
        {"svg named png", ImageKind::Png, svg(R"(width="4" height="4")")},
        {"empty", ImageKind::Png, {}},
        // Sizes past the limits, or none at all.
        {"png of 16000 x 16000", ImageKind::Png, png(16000, 16000)},
        {"png one past the side", ImageKind::Png, png(8193, 1)},
        {"png past the pixel count", ImageKind::Png, png(8192, 4097)},
        {"png of no width", ImageKind::Png, png(0, 10)},
        {"png of 2^31 rows", ImageKind::Png, png(1, 0x80000000u)},
        {"jpeg of 65535 x 65535", ImageKind::Jpeg, jpeg(65535, 65535)},
        {"jpeg of no height", ImageKind::Jpeg, jpeg(100, 0)},
        {"bmp of 16000 x 16000", ImageKind::Bmp, bmp(16000, -16000)},
        {"bmp of the lowest height", ImageKind::Bmp, bmp(1, INT32_MIN)},
        {"bmp of negative width", ImageKind::Bmp, bmp(-5, 5)},
        {"webp of 16384 x 16384", ImageKind::Webp, webp_extended(16384, 16384)},
        {"webp canvas of 2^24", ImageKind::Webp, webp_extended(1 << 24, 1)},
        {"svg of 100000 pixels", ImageKind::Svg, svg(R"(width="100000" height="10")")},
        {"svg of 1e30 pixels", ImageKind::Svg, svg(R"(width="1e30" height="1e30")")},
        {"svg of 2000 inches", ImageKind::Svg, svg(R"(viewBox="0 0 1 1" width="2000in" height="1in")")},
        // Cut short before the size, or before the end of the drawing.
        {"png signature only", ImageKind::Png, cut(png(4, 4), 8)},
        {"png cut in its width", ImageKind::Png, cut(png(4, 4), 18)},
        {"jpeg cut in a segment", ImageKind::Jpeg, cut(jpeg(4, 4), 8)},
        {"jpeg cut in its frame", ImageKind::Jpeg, cut(jpeg(4, 4), 16)},
        {"jpeg scan before any frame", ImageKind::Jpeg, Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0, 0, 0}},
        {"jpeg segment pointing past the end", ImageKind::Jpeg, Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF, 0, 0}},
        {"bmp cut in its header", ImageKind::Bmp, cut(bmp(4, 4), 20)},
        {"webp cut in its header", ImageKind::Webp, cut(webp_lossy(4, 4), 24)},
        {"svg start tag never closed", ImageKind::Svg, text("<svg width=\"4\" height=\"4\"")},
        {"svg cut in its drawing", ImageKind::Svg, cut(svg(R"(width="4" height="4")"), 70)},
    };
    // Not fatal, so one accepted file does not hide the cases after it.
    for (const auto& c : cases) EXPECT_FALSE(header_of(c.kind, c.bytes)) << c.name;
}

}  // namespace
}  // namespace engine
