#pragma once

namespace engine {

// How the multisampled picture reaches the resolved buffer and the window. A software GL compiles the
// shaders of a framebuffer blit afresh in every process, about 0.1 s of the first frame, while the
// programs of our own come from its shader cache; so there the two copies are drawn instead. A GPU
// blits in hardware.
enum class TargetCopy { Blit, Draw };

}  // namespace engine
