#pragma once

#include "engine/image/image.h"

namespace engine {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The size a `width` × `height` picture takes when reduced to fit within `max_width` ×
// `max_height`: never enlarged, at least 1 × 1, as large as the box allows. Callers size planes
// and views from the result's aspect, so it keeps the picture's aspect exactly whenever a whole
// multiple of its reduced ratio (4:3, 16:9, ...) lies close to the box, and to within half a pixel
// otherwise. A limit of 0 or less leaves that side free.
PixelSize fit_within(int width, int height, int max_width, int max_height);

// `image` reduced to `width` × `height` (each between 1 and the image's own) by averaging the
// area each new pixel covers, weighted by alpha so that transparent pixels lend no colour. The
// same image when the size is its own; null for an empty image or a size out of range.
ImageRef downscaled(const ImageRef& image, int width, int height);

}  // namespace engine
