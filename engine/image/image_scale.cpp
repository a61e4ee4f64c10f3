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

// Which source pixels one destination pixel covers along one axis, and how much of each.
struct Span {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Span> spans_for(int source, int target) {
    std::vector<Span> out(static_cast<std::size_t>(target));
    const double step = static_cast<double>(source) / static_cast<double>(target);
    for (int i = 0; i < target; ++i) {
        const double lo = static_cast<double>(i) * step;
        const double hi = std::min(static_cast<double>(source), static_cast<double>(i + 1) * step);
        Span& span = out[static_cast<std::size_t>(i)];
        span.first = static_cast<int>(std::floor(lo));
        const int last = std::min(source - 1, static_cast<int>(std::ceil(hi)) - 1);
        for (int j = span.first; j <= last; ++j) {
            const double cover = std::min(hi, static_cast<double>(j + 1)) - std::max(lo, static_cast<double>(j));
            span.weights.push_back(static_cast<float>(std::max(0.0, cover) / step));
        }
    }
    return out;
}

std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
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
    if (w * mh >= h * mw)
        th = std::clamp((2 * h * mw + w) / (2 * w), 1LL, mh);
    else
        tw = std::clamp((2 * w * mh + h) / (2 * h), 1LL, mw);

    const long long g = std::gcd(w, h);
    const long long a = w / g;
    const long long b = h / g;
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

    const std::vector<Span> columns = spans_for(image->width, width);
    const std::vector<Span> rows = spans_for(image->height, height);
    const auto dw = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> out(dw * static_cast<std::size_t>(height) * 4);
    // One destination row at a time, premultiplied by alpha: memory stays a row or two.
    std::vector<float> line(dw * 4);
    std::vector<float> sum(dw * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const Span& vspan = rows[static_cast<std::size_t>(y)];
        for (std::size_t r = 0; r < vspan.weights.size(); ++r) {
            const std::uint8_t* src =
                image->rgba.data() + static_cast<std::size_t>(vspan.first + static_cast<int>(r)) * sw * 4;
            for (std::size_t x = 0; x < dw; ++x) {
                const Span& hspan = columns[x];
                float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                const std::uint8_t* p = src + static_cast<std::size_t>(hspan.first) * 4;
                for (const float wgt : hspan.weights) {
                    const float alpha = static_cast<float>(p[3]) * wgt;
                    acc[0] += static_cast<float>(p[0]) * alpha;
                    acc[1] += static_cast<float>(p[1]) * alpha;
                    acc[2] += static_cast<float>(p[2]) * alpha;
                    acc[3] += alpha;
                    p += 4;
                }
                std::copy(acc, acc + 4, line.begin() + static_cast<std::ptrdiff_t>(x * 4));
            }
            const float wv = vspan.weights[r];
            for (std::size_t i = 0; i < line.size(); ++i) sum[i] += line[i] * wv;
        }
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * dw * 4;
        for (std::size_t x = 0; x < dw; ++x) {
            const float* s = &sum[x * 4];
            if (s[3] > 0.0f) {
                for (int c = 0; c < 3; ++c) dst[x * 4 + static_cast<std::size_t>(c)] = to_byte(s[c] / s[3]);
            }
            dst[x * 4 + 3] = to_byte(s[3]);
        }
    }
    return Image::make(width, height, std::move(out));
}

}  // namespace engine
