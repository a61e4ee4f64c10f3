// Each image kind the packs may hold decodes to RGBA, top row first, left column first.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#if KELBIX_HAS_LIBJPEG
#include <cstdio>

#include <jpeglib.h>
#endif

#include "engine/render/png_file.h"
#include "engine/render/sdl_image_decoder.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// Quadrants of an n × n picture: red, green on top; blue, white below.
std::vector<std::uint8_t> quadrants(int n) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // With n = 2 the four pixels come out as red, green, blue, white. An odd n would give
            // the extra column and row to the right and bottom quadrants.
            const bool right = x >= n / 2;
            const bool bottom = y >= n / 2;
            // White has red too, so red is set in the top left and bottom right; green covers the
            // right half and blue the bottom half.
            const std::uint8_t r = (!bottom && !right) || (bottom && right) ? 255 : 0;
            const std::uint8_t g = (!bottom && right) || (bottom && right) ? 255 : 0;
            const std::uint8_t b = bottom ? 255 : 0;
            px.insert(px.end(), {r, g, b, 255});
        }
    }
    return px;
}

bool save_with_sdl(const std::string& path, int n, bool jpeg) {
    std::vector<std::uint8_t> px = quadrants(n);
    // The surface uses the memory of `px` without copying it, so `px` must outlive it. RGBA32
    // names the byte order in memory, so this holds on machines of either endianness.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    // Both savers return 0 on success, hence the comparisons. Quality 95 keeps the loss small
    // enough for the tolerances of the tests.
    const bool ok = jpeg ? IMG_SaveJPG(s, path.c_str(), 95) == 0 : SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// 2 × 2 lossless WebP of the quadrant picture.
constexpr unsigned char WEBP_2X2[] = {
    0x52, 0x49, 0x46, 0x46, 0x2c, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x4c, 0x1f, 0x00,
    0x00, 0x00, 0x2f, 0x01, 0x40, 0x00, 0x00, 0x1f, 0x20, 0x10, 0x48, 0xde, 0x1f, 0x3a, 0x8d, 0xf9, 0x17, 0x10,
    0x14, 0xfc, 0x1f, 0xdd, 0xfc, 0x47, 0x64, 0x0f, 0xe0, 0x06, 0x0c, 0x11, 0xfd, 0x0f, 0x01, 0x00,
};

// Each quadrant is a 2 by 2 square, so at its natural size the edges fall on pixel borders.
constexpr const char* SVG_4X4 =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
    "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\" fill=\"#ff0000\"/>"
    "<rect x=\"2\" y=\"0\" width=\"2\" height=\"2\" fill=\"#00ff00\"/>"
    "<rect x=\"0\" y=\"2\" width=\"2\" height=\"2\" fill=\"#0000ff\"/>"
    "<rect x=\"2\" y=\"2\" width=\"2\" height=\"2\" fill=\"#ffffff\"/></svg>";

class SdlImageDecoderTest : public ::testing::Test {
protected:
    // With an empty folder path, path("q.png") would become "/q.png" and the tests would write to
    // the root directory.
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    kelbix::testing::TempFolder folder{"kelbix-decoder"};
    // Must stay below `folder`: members are initialised in the order they are declared, and this
    // one reads the folder's path.
    const std::string dir = folder.path();
    SdlImageDecoder decoder;
};

TEST_F(SdlImageDecoderTest, EveryPackImageKindDecodesUprightAndUnmirrored) {
    struct Case {
        const char* name;
        int size;
        int tolerance;  // JPEG is lossy
        // Writes the picture to the given path and tells whether that worked, so that a failed
        // write is not taken for a failed decode.
        std::function<bool(const std::string&)> write;
    };
    // The JPEG is 32 pixels wide, which gives each quadrant 16 by 16 pixels, a whole number of the
    // format's 8 by 8 blocks. The others can be tiny, since they are lossless or drawn from
    // shapes.
    const Case cases[] = {
        {"q.png", 2, 0, [](const std::string& p) { return PngFile::write(*Image::make(2, 2, quadrants(2)), p); }},
        {"q.bmp", 2, 0, [](const std::string& p) { return save_with_sdl(p, 2, false); }},
        {"q.jpg", 32, 24, [](const std::string& p) { return save_with_sdl(p, 32, true); }},
        {"q.webp", 2, 0,
         [](const std::string& p) {
             // The temporary stream closes at the end of the statement, so the bytes are on file
             // before the decoder opens it.
             std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(WEBP_2X2), sizeof WEBP_2X2);
             return true;
         }},
        {"q.svg", 4, 8, [](const std::string& p) { return static_cast<bool>(std::ofstream(p) << SVG_4X4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.write(path(c.name)));
        const ImageRef image = decoder.decode_file(path(c.name));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, c.size);
        ASSERT_EQ(image->height, c.size);
        // Asserted, not expected, because the sampling below indexes into these bytes unchecked.
        ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(c.size * c.size * 4));
        EXPECT_NE(image->id, 0u);
        // Sample the middle of each quadrant, clear of JPEG's block edges.
        const std::vector<std::uint8_t> expected = quadrants(c.size);
        for (int qy : {0, 1}) {
            for (int qx : {0, 1}) {
                // For 32 pixels this samples columns 8 and 24, for 4 pixels 1 and 3, and for 2
                // pixels 0 and 1, where a quadrant is a single pixel.
                const int x = qx * c.size / 2 + c.size / 4;
                const int y = qy * c.size / 2 + c.size / 4;
                const auto at = static_cast<std::size_t>((y * c.size + x) * 4);
                for (std::size_t ch = 0; ch < 4; ++ch)
                    EXPECT_NEAR(image->rgba[at + ch], expected[at + ch], c.tolerance)
                        << "quadrant " << qx << "," << qy << " channel " << ch;
            }
        }
    }
}

TEST_F(SdlImageDecoderTest, UnreadableInputGivesNull) {
    std::ofstream(path("text.png")) << "not an image";
    // Opening the stream for writing is enough to create a file of zero bytes.
    std::ofstream(path("empty.jpg"));
    // Covers wrong content, no content, no file and a folder in place of a file. Both ways of
    // decoding must answer with null.
    for (const std::string& p : {path("text.png"), path("empty.jpg"), path("missing.png"), dir, std::string()}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(decoder.decode_file(p));
        EXPECT_FALSE(decoder.decode_file_fit(p, 64, 64));
    }
}

// A width × height picture in the same four quadrants, saved as JPEG, PNG or BMP by extension.
bool save_quadrants(const std::string& path, int width, int height) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            const std::uint8_t r = (!bottom && !right) || (bottom && right) ? 255 : 0;
            const std::uint8_t g = right ? 255 : 0;
            const std::uint8_t b = bottom ? 255 : 0;
            px.insert(px.end(), {r, g, b, 255});
        }
    }
    // The extension picks the encoder, and anything but .png and .jpg is written as BMP. PNG goes
    // through the engine's own writer and needs no surface.
    if (path.ends_with(".png")) return PngFile::write(*Image::make(width, height, px), path);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = path.ends_with(".jpg") ? IMG_SaveJPG(s, path.c_str(), 95) == 0 : SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

TEST_F(SdlImageDecoderTest, ReducedDecodesFitTheBoxAndKeepThePicture) {
    struct Case {
        const char* name;
        int width, height;
        // The box the result must fit in; 0 leaves that side free, so only the other one limits
        // the size.
        int box_w, box_h;
        int want_w, want_h;
        int tolerance;
    };
    // The tighter side sets the scale: 800 x 600 into 100 x 100 shrinks by 8 to 100 x 75, and 600
    // x 800 with only the height limited to 200 shrinks by 4 to 150 x 200. For 30 x 90 in a box of
    // 40, the scale alone would give 13.3 x 40; 13 x 39 is wanted, as it keeps the ratio in whole
    // pixels.
    const Case cases[] = {
        // JPEG: decoded at a quarter, then averaged down to the box.
        {"photo.jpg", 800, 600, 100, 100, 100, 75, 14},
        {"photo_big_box.jpg", 800, 600, 1000, 1000, 800, 600, 14},  // never enlarged
        {"portrait.jpg", 600, 800, 0, 200, 150, 200, 14},           // one side left free
        {"wide.png", 64, 32, 16, 16, 16, 8, 1},
        {"tall.bmp", 30, 90, 40, 40, 13, 39, 1},  // 1:3 kept exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(save_quadrants(path(c.name), c.width, c.height));
        const ImageRef image = decoder.decode_file_fit(path(c.name), c.box_w, c.box_h);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.want_w);
        EXPECT_EQ(image->height, c.want_h);
        // Stops the test on a wrong size, since the pointer below is taken into this buffer by
        // position.
        ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(c.want_w * c.want_h * 4));
        // Each quadrant's centre keeps its colour, upright and unmirrored.
        for (int qy = 0; qy < 2; ++qy) {
            for (int qx = 0; qx < 2; ++qx) {
                // Works from the decoded size. For 100 x 75 the centres are at columns 25 and 75
                // and, with integer division, rows 18 and 55, well clear of the blended seams.
                const int x = qx * image->width / 2 + image->width / 4;
                const int y = qy * image->height / 2 + image->height / 4;
                const std::uint8_t* p = &image->rgba[static_cast<std::size_t>((y * image->width + x) * 4)];
                const bool right = qx == 1;
                const bool bottom = qy == 1;
                EXPECT_NEAR(p[0], (!bottom && !right) || (bottom && right) ? 255 : 0, c.tolerance) << qx << qy;
                EXPECT_NEAR(p[1], right ? 255 : 0, c.tolerance) << qx << qy;
                EXPECT_NEAR(p[2], bottom ? 255 : 0, c.tolerance) << qx << qy;
                EXPECT_EQ(p[3], 255);
            }
        }
    }
}

// Several files at once give what one at a time gives, in the order asked, JPEG or not.
TEST_F(SdlImageDecoderTest, SeveralFilesDecodeAsEachAlone) {
    ASSERT_TRUE(save_quadrants(path("a.jpg"), 640, 480));
    ASSERT_TRUE(save_quadrants(path("b.jpg"), 300, 500));
    ASSERT_TRUE(save_quadrants(path("c.png"), 90, 60));
    std::ofstream(path("broken.jpg")) << "not an image";
    std::vector<std::string> paths;
    // Three rounds put the same files in the list several times and set broken and missing ones
    // between good ones, so a result that slips out of place would be seen.
    for (int i = 0; i < 3; ++i)
        for (const char* name : {"a.jpg", "broken.jpg", "c.png", "b.jpg", "missing.png"}) paths.push_back(path(name));
    paths.push_back(std::string());

    const std::vector<ImageRef> together = decoder.decode_files_fit(paths, 64, 48);
    // There is one result for each path. A file that fails keeps its place as null and does not
    // shorten the list.
    ASSERT_EQ(together.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const ImageRef alone = decoder.decode_file_fit(paths[i], 64, 48);
        ASSERT_EQ(static_cast<bool>(together[i]), static_cast<bool>(alone));
        if (!alone) continue;
        EXPECT_EQ(together[i]->width, alone->width);
        EXPECT_EQ(together[i]->height, alone->height);
        // Byte for byte, with no tolerance: decoding in a batch must not take another route to the
        // pixels.
        EXPECT_EQ(together[i]->rgba, alone->rgba);
    }
    // The comparison above would also pass if everything failed, so the three good files of the
    // first round must have decoded.
    EXPECT_TRUE(together[0] && together[2] && together[3]);
}

using Bytes = std::vector<std::uint8_t>;

void append_be32(Bytes& out, std::uint32_t v) {
    // Most significant byte first, as PNG wants it: 4096 becomes 00 00 10 00. The cast keeps only
    // the low eight bits of each shift.
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void append_le32(Bytes& out, std::uint32_t v) {
    // Least significant byte first, as BMP and WebP want it: 54 becomes 36 00 00 00 in
    // hexadecimal.
    for (int shift : {0, 8, 16, 24}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A PNG chunk with its checksum, so that libpng reads on to the pixels.
void append_chunk(Bytes& out, const char* type, const Bytes& data) {
    // The length counts the data alone, without the type or the checksum.
    append_be32(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers type and data but not the length, so it starts here.
    const std::size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < out.size(); ++i) {
        crc ^= out[i];
        // CRC-32 one bit at a time. `0u - (crc & 1u)` is all ones when the lowest bit is set and
        // zero otherwise, so the polynomial is applied only in the first case.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The stored value is the complement; without it libpng would reject the header chunk for its
    // checksum, and the claimed size would never be put to the test.
    append_be32(out, ~crc);
}

// A valid start of a `width` × `height` RGBA PNG whose pixel data breaks off at once.
Bytes png_claiming(std::uint32_t width, std::uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    append_be32(ihdr, width);
    append_be32(ihdr, height);
    // Eight bits a channel and colour type 6, which is RGBA, then the standard compression and
    // filter methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    append_chunk(out, "IHDR", ihdr);
    append_be32(out, 4096);  // an IDAT that claims far more than follows
    // Only the two bytes of a zlib header follow the claimed 4096, so a reader runs out of data at
    // once.
    out.insert(out.end(), {'I', 'D', 'A', 'T', 0x78, 0x01});
    return out;
}

// A BMP header of 54 bytes claiming `width` × `height` uncompressed pixels, none following.
Bytes bmp_claiming(std::int32_t width, std::int32_t height) {
    Bytes out = {'B', 'M'};
    // File size, a reserved field, the offset of the pixels, the size of the second header, then
    // width and height. Offset and file size are both 54, so the pixels would start right where
    // the file ends.
    for (std::uint32_t v : {54u, 0u, 54u, 40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
        append_le32(out, v);
    // One plane and 32 bits a pixel, as two 16-bit numbers. That makes 30 bytes, and the zeros
    // added up to 54 include the compression field, where 0 means uncompressed.
    out.insert(out.end(), {1, 0, 32, 0});
    out.resize(54, 0);
    return out;
}

// An extended WebP whose canvas is `width` × `height`, without a picture inside.
Bytes webp_claiming(std::uint32_t width, std::uint32_t height) {
    Bytes out = {'R', 'I', 'F', 'F'};
    // The size of all that follows: 4 bytes for WEBP, 8 for the chunk's name and length, and 10 of
    // chunk data.
    append_le32(out, 22);
    out.insert(out.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'});
    append_le32(out, 10);
    out.insert(out.end(), {0, 0, 0, 0});
    // The format stores each side less one in 24 bits, so 16384 is written as 16383, the bytes FF
    // 3F 00. Four flag bytes and two sides of three bytes fill the 10 declared above.
    for (std::uint32_t side : {width - 1, height - 1})
        for (int shift : {0, 8, 16}) out.push_back(static_cast<std::uint8_t>(side >> shift));
    return out;
}

// A baseline JPEG frame header claiming `width` × `height`, then the start of a scan of nothing.
Bytes jpeg_claiming(std::uint16_t width, std::uint16_t height) {
    // The frame header puts the height before the width, each in 16 bits with the high byte first,
    // so a JPEG can claim at most 65535 a side. One component keeps the headers short.
    return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8, static_cast<std::uint8_t>(height >> 8),
            static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
            1, 1, 0x11, 0, 0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 0x3F, 0};
}

bool write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::optional<Bytes> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Keeps a file that cannot be opened apart from one that is empty, which gives an empty list
    // of bytes.
    if (!in) return std::nullopt;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first `keep` bytes of `from`, as `to`.
bool write_cut(const std::string& from, const std::string& to, std::size_t keep) {
    std::optional<Bytes> bytes = read_bytes(from);
    // Demands that something is really cut off. A source no longer than `keep` fails the setup,
    // where otherwise a whole file would be tested as a cut one.
    if (!bytes || bytes->size() <= keep) return false;
    bytes->resize(keep);
    return write_bytes(to, *bytes);
}

// The most memory this process has held at once, in MiB.
long peak_rss_mib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports this in KiB. It is a high mark that never falls, so only the difference
    // between two readings says something, and only about growth past the earlier peak.
    return usage.ru_maxrss / 1024;
}

// A noisy picture, so that its compressed data runs to the end of the file.
bool save_noise(const std::string& path, int n) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * n * 4);
    // A fixed seed gives the same picture on each run, so the cut positions in the tests always
    // fall on the same data.
    std::uint32_t state = 12345;
    for (std::uint8_t& value : px) {
        // Unsigned arithmetic wraps by definition, which this generator relies on. Its low bits
        // repeat after short cycles, so the top eight are used.
        state = state * 1664525u + 1013904223u;
        value = static_cast<std::uint8_t>(state >> 24);
    }
    if (path.ends_with(".png")) return PngFile::write(*Image::make(n, n, px), path);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = path.ends_with(".jpg") ? IMG_SaveJPG(s, path.c_str(), 90) == 0 : SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// Files from packs, downloads and saved galleries may be anything. Each of these is refused
// without waiting and without allocating for the size it claims, one at a time and as a batch
// of thumbnails.
TEST_F(SdlImageDecoderTest, HostileFilesAreRefusedWithoutLargeAllocations) {
    ASSERT_TRUE(PngFile::write(*Image::make(2, 2, quadrants(2)), path("real.png")));
    ASSERT_TRUE(save_with_sdl(path("real.bmp"), 2, false));
    // The noise barely compresses: 256 x 256 pixels of four bytes are 262144 bytes, so the PNG is
    // far longer than the 40000 kept of it. The BMP of 64 x 64 has at least 12288 bytes of pixels
    // against 9000 kept.
    ASSERT_TRUE(save_noise(path("noise.png"), 256));
    ASSERT_TRUE(save_noise(path("noise.jpg"), 256));
    ASSERT_TRUE(save_noise(path("noise.bmp"), 64));
    ASSERT_TRUE(write_bytes(path("real.webp"), Bytes(std::begin(WEBP_2X2), std::end(WEBP_2X2))));
    ASSERT_TRUE(static_cast<bool>(std::ofstream(path("real.svg")) << SVG_4X4));
    // Opening a pipe that nobody writes to blocks a plain reader, so a decoder that opens it in
    // the ordinary way would hang the test here.
    ASSERT_EQ(::mkfifo(path("pipe.png").c_str(), 0600), 0);
    // The link has the name of an ordinary picture, so the decoder has to judge what the link
    // leads to.
    ASSERT_EQ(::symlink(path("pipe.png").c_str(), path("to_pipe.jpg").c_str()), 0);
    // Reading this device never reaches an end, so reading the whole file first would not stop.
    ASSERT_EQ(::symlink("/dev/zero", path("zero.bmp").c_str()), 0);
    ASSERT_EQ(::mkdir(path("folder.webp").c_str(), 0700), 0);

    // A signature of 14 bytes, two numbers just under 2^31 and zeros up to 37 bytes. Its name ends
    // in .bmp, so a loader that goes by content alone could take it up.
    Bytes gimp = {'g', 'i', 'm', 'p', ' ', 'x', 'c', 'f', ' ', 'f', 'i', 'l', 'e', 0};
    append_be32(gimp, 0x7FFFFFF0u);
    append_be32(gimp, 0x7FFFFFF0u);
    gimp.resize(37, 0);
    // The writers run in the loop below, after the real files exist. Some capture local variables
    // by reference, so they must not be kept beyond this test.
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
    } cases[] = {
        // Content of another kind than the name says.
        {"png_as.bmp", [&](const std::string& p) { return std::filesystem::copy_file(path("real.png"), p); }},
        {"bmp_as.png", [&](const std::string& p) { return std::filesystem::copy_file(path("real.bmp"), p); }},
        {"svg_as.webp", [&](const std::string& p) { return std::filesystem::copy_file(path("real.svg"), p); }},
        {"webp_as.jpeg", [&](const std::string& p) { return std::filesystem::copy_file(path("real.webp"), p); }},
        {"gimp_37_bytes.bmp", [&](const std::string& p) { return write_bytes(p, gimp); }},
        // Headers claiming sizes past the limits.
        {"huge.png", [](const std::string& p) { return write_bytes(p, png_claiming(16000, 16000)); }},
        {"wide.png", [](const std::string& p) { return write_bytes(p, png_claiming(8193, 2)); }},
        {"huge.bmp", [](const std::string& p) { return write_bytes(p, bmp_claiming(16000, 16000)); }},
        {"huge.webp", [](const std::string& p) { return write_bytes(p, webp_claiming(16384, 16384)); }},
        {"huge.jpg", [](const std::string& p) { return write_bytes(p, jpeg_claiming(65000, 65000)); }},
        {"huge.svg",
         [](const std::string& p) {
             return static_cast<bool>(std::ofstream(p) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8000\" "
                                                          "height=\"8000\"><rect width=\"8000\" height=\"8000\"/></svg>");
         }},
        // Cut short.
        {"cut.png", [&](const std::string& p) { return write_cut(path("noise.png"), p, 40000); }},
        {"cut.jpg", [&](const std::string& p) { return write_cut(path("noise.jpg"), p, 9000); }},
        {"cut.bmp", [&](const std::string& p) { return write_cut(path("noise.bmp"), p, 9000); }},
        {"cut.webp", [&](const std::string& p) { return write_cut(path("real.webp"), p, 40); }},
        {"cut.svg", [&](const std::string& p) { return write_cut(path("real.svg"), p, 160); }},
    };
    // Collects all paths, so that the same files can be tried one at a time and then together.
    std::vector<std::string> hostile;
    for (const auto& c : cases) {
        ASSERT_TRUE(c.write(path(c.name))) << c.name;
        hostile.push_back(path(c.name));
    }
    // These were made above by system calls or, for the last one, not made at all, so they have no
    // writer in the table.
    for (const char* name : {"pipe.png", "to_pipe.jpg", "zero.bmp", "folder.webp", "missing.png"})
        hostile.push_back(path(name));

    // Taken after the input files are written, so that the memory spent on making them is not
    // blamed on the decoder.
    const long before = peak_rss_mib();
    for (const std::string& p : hostile) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(decoder.decode_file(p));
        // The box is large on purpose: a small one could keep the allocation low through reduction
        // alone.
        EXPECT_FALSE(decoder.decode_file_fit(p, 1920, 1920));
    }
    for (const ImageRef& image : decoder.decode_files_fit(hostile, 224, 168)) EXPECT_FALSE(image);
    // A picture of 16000 x 16000 in RGBA takes about 977 MiB, so filling even one such buffer
    // would go far beyond 64.
    EXPECT_LT(peak_rss_mib() - before, 64);

    // The originals still decode.
    for (const char* name : {"real.png", "real.bmp", "noise.png", "noise.jpg", "noise.bmp", "real.webp", "real.svg"})
        EXPECT_TRUE(decoder.decode_file_fit(path(name), 64, 64)) << name;
}

// Drawings are made at their own size; one that names no size is drawn within a box of its own,
// its aspect kept.
TEST_F(SdlImageDecoderTest, DrawingsTakeTheSizeTheyName) {
    // `root` is put as it stands into the opening svg tag, so the cases differ only in the size
    // they name. The rectangle inside is 40 by 20 in each.
    const struct {
        const char* name;
        const char* root;
        int width, height;
    } cases[] = {
        {"sized.svg", R"(width="300" height="120")", 300, 120},
        {"viewbox.svg", R"(viewBox="0 0 40 20")", 40, 20},
        {"unsized.svg", "", 1024, 512},
    };
    // The viewBox alone gives 40 x 20. With no size at all, the 2:1 drawing is fitted to a longest
    // side of 1024 and so comes out as 1024 x 512.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path(c.name)) << "<svg xmlns=\"http://www.w3.org/2000/svg\" " << c.root
                                    << "><rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" fill=\"#ff0000\"/></svg>";
        const ImageRef image = decoder.decode_file(path(c.name));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
    }
}

// A drawing is parsed whole: one past a few MiB is refused unread, padding and all.
TEST_F(SdlImageDecoderTest, OversizedDrawingsAreRefused) {
    const std::string svg = SVG_4X4;
    // Cuts after the first '>', the end of the opening svg tag, so the padding goes inside the
    // root element and the file still begins as a drawing.
    const std::string head = svg.substr(0, svg.find('>') + 1);
    for (const auto& [name, padding, decodes] :
         {std::tuple{"small.svg", std::size_t{1} << 20, true}, std::tuple{"large.svg", std::size_t{5} << 20, false}}) {
        SCOPED_TRACE(name);
        // The padding is an XML comment, so both files show the same picture and differ only in
        // length: 1 MiB must decode and 5 MiB must not.
        std::ofstream(path(name)) << head << "<!--" << std::string(padding, 'x') << "-->" << svg.substr(head.size());
        EXPECT_EQ(static_cast<bool>(decoder.decode_file(path(name))), decodes);
        EXPECT_EQ(static_cast<bool>(decoder.decode_file_fit(path(name), 64, 64)), decodes);
    }
}

#if KELBIX_HAS_LIBJPEG
// A progressive n × n JPEG, grey or CMYK, whose every coefficient of every component takes
// 1 + `refinements` scans: the DC scans first, all components together, then each AC
// coefficient of each component on its own.
bool save_progressive(const std::string& path, int n, bool cmyk, int refinements) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The standard handler ends the process on an error, so a scan list the library rejects stops
    // the whole test program and does not return false.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    const int components = cmyk ? 4 : 1;
    info.image_width = static_cast<JDIMENSION>(n);
    info.image_height = static_cast<JDIMENSION>(n);
    info.input_components = components;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    std::vector<jpeg_scan_info> scans;
    // Appends one scan: `count` components from `first` on, the coefficients `ss` to `se`, and the
    // bit position to send.
    const auto add = [&](int count, int first, int ss, int se, int bit) {
        jpeg_scan_info scan{};
        scan.comps_in_scan = count;
        for (int c = 0; c < count; ++c) scan.component_index[c] = first + c;
        scan.Ss = ss;
        scan.Se = se;
        // Ah is the bit position sent before, and 0 marks a first pass. With two refinements the
        // pairs of Ah and Al are 0 and 2, then 2 and 1, then 1 and 0.
        scan.Ah = bit == refinements ? 0 : bit + 1;
        scan.Al = bit;
        scans.push_back(scan);
    };
    // Progressive JPEG allows several components together only in DC scans, and a component's AC
    // scans must come after its first DC scan. So the DC scans are one group in front, and the AC
    // scans follow for each component alone.
    for (int bit = refinements; bit >= 0; --bit) add(components, 0, 0, 0, bit);
    for (int c = 0; c < components; ++c)
        for (int k = 1; k < 64; ++k)
            for (int bit = refinements; bit >= 0; --bit) add(1, c, k, k, bit);
    // The library keeps this pointer and reads the list until compression is finished. It is taken
    // only now, because adding more scans could move the vector's memory.
    info.scan_info = scans.data();
    info.num_scans = static_cast<int>(scans.size());
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(n * components));
    // The library counts next_scanline up as rows are written, and the varying pattern keeps the
    // picture from being flat.
    while (info.next_scanline < info.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<JSAMPLE>((i * 37 + info.next_scanline * 91) & 0xFF);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Closed only after the library has finished writing to it. The result also reports a write
    // that fails when the last buffer goes out.
    return std::fclose(out) == 0;
}

// Each scan is a pass over the whole picture: a file of very many scans is refused, by
// whichever decoder its colour space goes to, while an ordinary progressive file decodes.
TEST_F(SdlImageDecoderTest, JpegsOfVeryManyScansAreRefused) {
    const struct {
        const char* name;
        bool cmyk;
        // With 10 refinements a grey file has 64 * 11 = 704 scans, and with 2 a CMYK file has 253
        // * 3 = 759. The limit must therefore lie at 253 or above and below 704.
        int refinements;  // scans: 64 × (1 + refinements) for grey, 253 × (1 + refinements) for CMYK
        bool decodes;
    } cases[] = {
        {"grey_64_scans.jpg", false, 0, true},
        {"cmyk_253_scans.jpg", true, 0, true},
        {"grey_704_scans.jpg", false, 10, false},
        {"cmyk_759_scans.jpg", true, 2, false},
    };
    std::vector<std::string> all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture is only 16 x 16, so neither its size nor its memory can be the cause of a
        // refusal, just the number of scans.
        ASSERT_TRUE(save_progressive(path(c.name), 16, c.cmyk, c.refinements));
        all.push_back(path(c.name));
        EXPECT_EQ(static_cast<bool>(decoder.decode_file(path(c.name))), c.decodes);
        EXPECT_EQ(static_cast<bool>(decoder.decode_file_fit(path(c.name), 8, 8)), c.decodes);
    }
    const std::vector<ImageRef> batch = decoder.decode_files_fit(all, 8, 8);
    ASSERT_EQ(batch.size(), all.size());
    // `all` was filled in the order of `cases`, so one index serves both. Refused files must not
    // disturb the good ones in the same batch.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(static_cast<bool>(batch[i]), cases[i].decodes) << all[i];
}
#endif

}  // namespace
}  // namespace engine
