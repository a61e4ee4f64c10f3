/*
 * Works out the size a picture shrinks to inside a box and makes the smaller RGBA pixels by area
 * averaging. fit_within only does arithmetic, and its result can be handed to downscaled, which
 * refuses to enlarge. downscaled builds one coverage table per axis, reduces source rows across as
 * they are needed, then sums them into each output row. Colour stays multiplied by alpha through
 * both sums and is divided out only as the bytes are written.
 */
#include "engine/image/image_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace engine {

namespace {

// Exact-ratio sizes are taken when they lose at most this share of the box's side.
constexpr double EXACT_RATIO_SLACK = 0.03;

// Which source pixels each destination pixel covers along one axis, and how much of each:
// destination i takes weights[offsets[i] .. offsets[i + 1]) from source pixels first[i] on.
struct Spans {
    std::vector<int> first;
    std::vector<std::size_t> offsets;
    std::vector<float> weights;
};

// A source pixel's weight is its overlap with the destination pixel divided by step, so the
// weights of one destination pixel add up to about 1. Reducing 5 to 2 gives step 2.5: destination
// 0 takes pixels 0, 1, 2 with 0.4, 0.4, 0.2, and destination 1 takes 2, 3, 4 with 0.2, 0.4, 0.4.
// Needs target above 0.
Spans spans_for(int source, int target) {
    Spans out;
    out.first.resize(static_cast<std::size_t>(target));
    out.offsets.push_back(0);
    const double step = static_cast<double>(source) / static_cast<double>(target);
    for (int i = 0; i < target; ++i) {
        const double lo = static_cast<double>(i) * step;
        const double hi = std::min(static_cast<double>(source), static_cast<double>(i + 1) * step);
        const int first = static_cast<int>(std::floor(lo));
        const int last = std::min(source - 1, static_cast<int>(std::ceil(hi)) - 1);
        out.first[static_cast<std::size_t>(i)] = first;
        for (int j = first; j <= last; ++j) {
            const double cover = std::min(hi, static_cast<double>(j + 1)) - std::max(lo, static_cast<double>(j));
            // Rounding can leave a tiny negative overlap at an edge; it must not become a negative
            // weight.
            out.weights.push_back(static_cast<float>(std::max(0.0, cover) / step));
        }
        out.offsets.push_back(out.weights.size());
    }
    return out;
}

std::uint8_t to_byte(float v) {
    // Clamping before the half is added keeps the largest value at 255.5, which truncates to 255.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

}  // namespace

PixelSize fit_within(int width, int height, int max_width, int max_height) {
    if (width <= 0 || height <= 0) return {std::max(width, 0), std::max(height, 0)};
    const long long w = width;
    const long long h = height;
    const long long mw = max_width > 0 ? max_width : w;
    const long long mh = max_height > 0 ? max_height : h;
    if (w <= mw && h <= mh) return {width, height};

    // Rounded fit: the limiting side fills the box, the other follows to the nearest pixel.
    long long tw = mw;
    long long th = mh;
    // Compares w / mw with h / mh by cross-multiplying, so nothing is lost to division; long long
    // holds the products. The lower clamp keeps a very thin picture at least one pixel thick.
    if (w * mh >= h * mw)
        th = std::clamp((2 * h * mw + w) / (2 * w), 1LL, mh);
    else
        tw = std::clamp((2 * w * mh + h) / (2 * h), 1LL, mw);

    const long long g = std::gcd(w, h);
    const long long a = w / g;
    const long long b = h / g;
    // The largest multiple of the reduced ratio that fits the box. For 1000 x 750 in 410 x 410 the
    // rounded fit is 410 x 308, the ratio 4:3 and k is 102, so 408 x 306 is taken. For 1366 x 768
    // in 300 x 300 the ratio 683:384 gives k = 0, and the rounded 300 x 169 stays.
    const long long k = std::min(mw / a, mh / b);
    if (k >= 1 && static_cast<double>(k * a) >= static_cast<double>(tw) * (1.0 - EXACT_RATIO_SLACK)) {
        tw = k * a;
        th = k * b;
    }
    return {static_cast<int>(tw), static_cast<int>(th)};
}

ImageRef downscaled(const ImageRef& image, int width, int height) {
    if (!image || image->width <= 0 || image->height <= 0) return nullptr;
    const auto sw = static_cast<std::size_t>(image->width);
    if (image->rgba.size() < sw * static_cast<std::size_t>(image->height) * 4) return nullptr;
    if (width < 1 || height < 1 || width > image->width || height > image->height) return nullptr;
    if (width == image->width && height == image->height) return image;

    const Spans columns = spans_for(image->width, width);
    const Spans rows = spans_for(image->height, height);
    const auto dw = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> out(dw * static_cast<std::size_t>(height) * 4);
    // One destination row at a time, premultiplied by alpha, so memory stays a few rows. A source
    // row on the border of two destination rows is reduced across once and used by both.
    std::vector<float> premultiplied(sw * 4);
    std::vector<float> line(dw * 4);
    std::vector<float> sum(dw * 4);
    int line_row = -1;
    const auto reduce_row = [&](int row) {
        // Remembering one row is enough because rows are asked for in rising order.
        if (row == line_row) return;
        line_row = row;
        const std::uint8_t* src = image->rgba.data() + static_cast<std::size_t>(row) * sw * 4;
        for (std::size_t i = 0; i < sw; ++i) {
            const float alpha = static_cast<float>(src[i * 4 + 3]);
            premultiplied[i * 4 + 0] = static_cast<float>(src[i * 4 + 0]) * alpha;
            premultiplied[i * 4 + 1] = static_cast<float>(src[i * 4 + 1]) * alpha;
            premultiplied[i * 4 + 2] = static_cast<float>(src[i * 4 + 2]) * alpha;
            premultiplied[i * 4 + 3] = alpha;
        }
        for (std::size_t x = 0; x < dw; ++x) {
            const float* p = &premultiplied[static_cast<std::size_t>(columns.first[x]) * 4];
            float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (std::size_t k = columns.offsets[x]; k < columns.offsets[x + 1]; ++k, p += 4) {
                const float wgt = columns.weights[k];
                for (int c = 0; c < 4; ++c) acc[c] += p[c] * wgt;
            }
            std::copy(acc, acc + 4, line.begin() + static_cast<std::ptrdiff_t>(x * 4));
        }
    };
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        int row = rows.first[y];
        for (std::size_t k = rows.offsets[y]; k < rows.offsets[y + 1]; ++k, ++row) {
            reduce_row(row);
            const float wv = rows.weights[k];
            for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += line[i] * wv;
        }
        std::uint8_t* dst = out.data() + y * dw * 4;
        for (std::size_t x = 0; x < dw; ++x) {
            const float* v = &sum[x * 4];
            // At zero alpha there is no colour to recover and nothing to divide by; the pixel
            // keeps the zeros that out was filled with.
            if (v[3] > 0.0f) {
                // An opaque red of 200 averaged equally with a transparent pixel sums to 25500
                // with alpha 127.5, which gives back red 200 at alpha 128.
                const float inverse = 1.0f / v[3];
                for (int c = 0; c < 3; ++c) dst[x * 4 + static_cast<std::size_t>(c)] = to_byte(v[c] * inverse);
            }
            dst[x * 4 + 3] = to_byte(v[3]);
        }
    }
    return Image::make(width, height, std::move(out));
}

}  // namespace engine
