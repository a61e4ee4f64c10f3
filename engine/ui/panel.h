#pragma once

#include <string>

#include "engine/ui/control.h"
#include "engine/ui/style_box.h"

namespace engine {

// A flat styled rectangle; catches the pointer unless told otherwise.
class Panel : public Control {
public:
    explicit Panel(std::string name = {});

    const char* type_name() const override { return "Panel"; }

    const StyleBox& style() const { return style_; }
    void set_style(const StyleBox& style) { style_ = style; }

protected:
    void draw_self(const DrawContext& ctx) const override;

private:
    StyleBox style_;
};

}  // namespace engine
