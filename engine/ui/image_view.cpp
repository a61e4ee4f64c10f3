/*
 * Fits the image into the control's rect at draw time, so a new image or rect needs no cached
 * state refreshed.
 */
#include "engine/ui/image_view.h"

#include <algorithm>

namespace engine {

ImageView::ImageView(std::string name) : Control(std::move(name)) {
    set_filter(PointerFilter::Pass);
}

Rect ImageView::image_rect() const {
    if (!image_ || image_->width <= 0 || image_->height <= 0) return {};
    const Rect& r = rect();
    const float iw = static_cast<float>(image_->width);
    const float ih = static_cast<float>(image_->height);
    // The tighter axis decides: a 200x100 image in a 100x100 rect gets k = 0.5, so 100x50, 25
    // pixels down.
    const float k = std::min(r.w / iw, r.h / ih);
    const float w = iw * k;
    const float h = ih * k;
    return {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
}

void ImageView::draw_self(const DrawContext& ctx) const {
    const Rect r = image_rect();
    if (r.w <= 0.0f || r.h <= 0.0f) return;
    ctx.image(r, image_, tint_);
}

}  // namespace engine
