#pragma once

#include <string>
#include <utility>

#include <glm/vec4.hpp>

#include "engine/image/image.h"
#include "engine/ui/control.h"

namespace engine {

// An image scaled to fit the control's rect with its aspect kept, centred. Lets the pointer
// through unless told otherwise.
class ImageView : public Control {
public:
    explicit ImageView(std::string name = {});

    const char* type_name() const override { return "ImageView"; }

    const ImageRef& image() const { return image_; }
    void set_image(ImageRef image) { image_ = std::move(image); }
    glm::vec4 tint() const { return tint_; }
    void set_tint(glm::vec4 tint) { tint_ = tint; }

    // Where the image lands inside the rect, in layout space; empty without an image.
    Rect image_rect() const;

protected:
    void draw_self(const DrawContext& ctx) const override;

private:
    ImageRef image_;
    glm::vec4 tint_{1.0f};
};

}  // namespace engine
