/*
 * Hands its whole layout rect and style to the draw context.
 */
#include "engine/ui/panel.h"

#include <utility>

namespace engine {

Panel::Panel(std::string name) : Control(std::move(name)) {}

void Panel::draw_self(const DrawContext& ctx) const { ctx.rect(rect(), style_); }

}  // namespace engine
