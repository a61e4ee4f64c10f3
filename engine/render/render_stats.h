#pragma once

namespace engine {

// What the last frame cost, for benchmarks and tests.
struct RenderStats {
    int draw_calls = 0;        // scene + interface
    int scene_draw_calls = 0;
    int ui_draw_calls = 0;
    int items = 0;             // 3D items drawn
    int opaque_items = 0;
    int blended_items = 0;
    int ui_commands = 0;
    int cached_textures = 0;
};

}  // namespace engine
