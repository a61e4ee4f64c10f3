/*
 * Builds a palette by repeatedly splitting the pixel list into boxes, then maps each pixel to an
 * entry of it. Splitting reorders one copy of the pixels, while the other keeps picture order for
 * the mapping. Each box ends up as one palette entry, its average colour, and dithering is applied
 * only in the mapping step.
 */
#include "tools/picgen/color_quantizer.h"

#include <algorithm>
#include <limits>

namespace picgen {

namespace {

using Color = std::array<std::uint8_t, 3>;

// A half-open range [begin, end) of the working pixel list. The boxes together cover the list
// without overlap.
struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Returns the channel with the largest spread in the box and stores that spread in extent. Equal
// spreads go to the earlier channel.
int widest_channel(const std::vector<Color>& colors, const Box& box, int& extent) {
    std::array<int, 3> lo = {255, 255, 255};
    std::array<int, 3> hi = {0, 0, 0};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            lo[c] = std::min<int>(lo[c], colors[i][c]);
            hi[c] = std::max<int>(hi[c], colors[i][c]);
        }
    }
    int best = 0;
    // Starting below zero lets a box of one single colour still report a spread of 0.
    extent = -1;
    for (int c = 0; c < 3; ++c) {
        const auto u = static_cast<std::size_t>(c);
        if (hi[u] - lo[u] > extent) {
            extent = hi[u] - lo[u];
            best = c;
        }
    }
    return best;
}

}  // namespace

ColorQuantizer::Result ColorQuantizer::quantize(const std::vector<std::uint8_t>& rgb, int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<Color> colors;
    colors.reserve(count);
    for (std::size_t i = 0; i < count; ++i) colors.push_back({rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]});
    // Sorting below moves pixels around, so it works on a copy; the dither and the index order
    // need the original positions.
    std::vector<Color> work = colors;

    // Split the box with the widest spread at its median until there are 256 boxes.
    std::vector<Box> boxes = {Box{0, work.size()}};
    while (boxes.size() < 256) {
        std::size_t pick = boxes.size();
        int pick_extent = 0;
        int pick_channel = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin < 2) continue;
            int extent = 0;
            const int channel = widest_channel(work, boxes[b], extent);
            // With pick_extent starting at 0, a box of identical colours is never picked. A picked
            // box therefore holds two different values in its channel, which the search for a cut
            // relies on.
            if (extent > pick_extent) {
                pick_extent = extent;
                pick_channel = channel;
                pick = b;
            }
        }
        // No box can be split further, so a picture with few colours gets a palette shorter than
        // 256.
        if (pick == boxes.size()) break;
        const Box box = boxes[pick];
        const auto channel = static_cast<std::size_t>(pick_channel);
        const auto first = work.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = work.begin() + static_cast<std::ptrdiff_t>(box.end);
        std::sort(first, last, [channel](const Color& a, const Color& b) { return a[channel] < b[channel]; });
        // Cut between two different values near the middle so both halves are non-empty.
        std::size_t cut = box.begin + (box.end - box.begin) / 2;
        while (cut > box.begin + 1 && work[cut][channel] == work[cut - 1][channel]) --cut;
        // The walk down found no change of value, so search upward from the middle instead. For
        // sorted values 1 1 1 1 9 the middle is 2, the walk down stops at 1, and the walk up ends
        // at 4, giving halves of four and one.
        if (work[cut][channel] == work[cut - 1][channel]) {
            cut = box.begin + (box.end - box.begin) / 2;
            while (cut < box.end - 1 && work[cut][channel] == work[cut - 1][channel]) ++cut;
        }
        boxes[pick] = Box{box.begin, cut};
        boxes.push_back(Box{cut, box.end});
    }

    Result result;
    for (const Box& box : boxes) {
        std::array<std::uint64_t, 3> sum = {0, 0, 0};
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (std::size_t c = 0; c < 3; ++c) sum[c] += work[i][c];
        }
        // An empty picture leaves one empty box; dividing by at least 1 turns it into a single
        // black entry.
        const std::uint64_t n = std::max<std::uint64_t>(box.end - box.begin, 1);
        result.palette.push_back({static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
                                  static_cast<std::uint8_t>(sum[2] / n)});
    }

    // Nearest palette entry per colour, cached by exact colour key. An ordered dither first
    // spreads each colour over its neighbours in the palette, so gradients do not band.
    constexpr int BAYER4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // One slot for each 24-bit colour, about 32 MiB per call. The signed 16-bit type leaves room
    // for -1 as "not looked up yet" beside indices up to 255.
    std::vector<std::int16_t> cache(1u << 24, -1);
    result.indices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto px = static_cast<std::size_t>(i % static_cast<std::size_t>(width));
        const auto py = static_cast<std::size_t>(i / static_cast<std::size_t>(width));
        // Integer division truncates toward zero, so offsets run from -3 (matrix value 0) to 2
        // (matrix value 15).
        const int offset = (BAYER4[py & 3][px & 3] - 8) * 3 / 8;
        Color c = colors[i];
        for (auto& channel : c) channel = static_cast<std::uint8_t>(std::clamp(channel + offset, 0, 255));
        const std::size_t key = (static_cast<std::size_t>(c[0]) << 16) | (static_cast<std::size_t>(c[1]) << 8) | c[2];
        if (cache[key] < 0) {
            int best = 0;
            int best_distance = std::numeric_limits<int>::max();
            for (std::size_t p = 0; p < result.palette.size(); ++p) {
                const int dr = c[0] - result.palette[p][0];
                const int dg = c[1] - result.palette[p][1];
                const int db = c[2] - result.palette[p][2];
                // Green differences weigh most and blue least. The largest possible sum, 9 * 255 *
                // 255 = 585225, fits an int.
                const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (distance < best_distance) {
                    best_distance = distance;
                    best = static_cast<int>(p);
                }
            }
            cache[key] = static_cast<std::int16_t>(best);
        }
        result.indices.push_back(static_cast<std::uint8_t>(cache[key]));
    }
    return result;
}

}  // namespace picgen
