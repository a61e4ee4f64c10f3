/*
 * Tells whether a newly built frame would repeat the one last remembered, so that the caller can
 * skip drawing it. The checks compare field by field and stop at the first difference; items and
 * commands are compared in order, so a mere reordering counts as a change. A field that affects
 * the picture has to be compared here, or a change in it alone would leave the old picture on the
 * screen.
 */
#include "engine/app/drawn_frame.h"

#include <algorithm>

namespace engine {

namespace {

bool same_rect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

bool same_image(const ImageRef& a, const ImageRef& b) {
    // The same object may be refilled under a new id; a different object may carry equal pixels.
    if (a.get() != b.get()) return false;
    // The pointers are equal here, so testing `a` covers both; two empty references match.
    return !a || a->id == b->id;
}

bool same_item(const DrawItem& a, const DrawItem& b) {
    const MeshShape& s = a.shape;
    const MeshShape& t = b.shape;
    const MaterialDesc& m = a.material;
    const MaterialDesc& n = b.material;
    return s.kind == t.kind && s.size == t.size && s.top_radius == t.top_radius &&
           s.bottom_radius == t.bottom_radius && s.height == t.height && s.radial_segments == t.radial_segments &&
           m.albedo == n.albedo && same_image(m.texture, n.texture) && m.metallic == n.metallic &&
           m.roughness == n.roughness && m.blend == n.blend && m.cull_back == n.cull_back &&
           m.unshaded == n.unshaded && a.world == b.world;
}

bool same_scene(const Frame3D& a, const Frame3D& b) {
    return a.clear_color == b.clear_color && a.has_camera == b.has_camera && a.view == b.view &&
           a.projection == b.projection && a.camera_position == b.camera_position &&
           a.sun.enabled == b.sun.enabled && a.sun.direction == b.sun.direction && a.sun.energy == b.sun.energy &&
           a.fill.enabled == b.fill.enabled && a.fill.position == b.fill.position &&
           a.fill.energy == b.fill.energy && a.fill.range == b.fill.range &&
           std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), same_item);
}

bool same_command(const UiCommand& a, const UiCommand& b) {
    // The clip rectangle counts only while clipping is on, so leftover values in unclipped
    // commands force no redraw.
    if (a.clipped != b.clipped || (a.clipped && !same_rect(a.clip, b.clip))) return false;
    // Equal indices mean both hold the same alternative, which the std::get calls on `b` below
    // rely on: a mismatch would throw.
    if (a.item.index() != b.item.index()) return false;
    if (const auto* r = std::get_if<UiRectCmd>(&a.item)) {
        const auto& q = std::get<UiRectCmd>(b.item);
        return same_rect(r->rect, q.rect) && r->fill == q.fill && r->radius == q.radius && r->border == q.border &&
               r->border_width == q.border_width;
    }
    if (const auto* t = std::get_if<UiTextCmd>(&a.item)) {
        const auto& u = std::get<UiTextCmd>(b.item);
        return t->origin == u.origin && t->font_px == u.font_px && t->color == u.color && t->text == u.text;
    }
    // Whatever is neither a rectangle nor text must be an image; a further alternative in the
    // variant would throw here until it has its own branch.
    const auto& i = std::get<UiImageCmd>(a.item);
    const auto& j = std::get<UiImageCmd>(b.item);
    return same_rect(i.rect, j.rect) && i.tint == j.tint && same_image(i.image, j.image);
}

}  // namespace

bool DrawnFrame::same(const Frame3D& scene, const DrawList& ui, glm::ivec2 size) const {
    // Before the first remember() and after forget(), `valid_` is false and nothing matches.
    return valid_ && size == size_ && same_scene(scene, scene_) &&
           std::equal(ui.commands.begin(), ui.commands.end(), ui_.commands.begin(), ui_.commands.end(), same_command);
}

void DrawnFrame::remember(const Frame3D& scene, const DrawList& ui, glm::ivec2 size) {
    // Assignment reuses the vectors' storage: a board keeps ~1,800 items from frame to frame.
    scene_ = scene;
    ui_ = ui;
    size_ = size;
    valid_ = true;
}

}  // namespace engine
