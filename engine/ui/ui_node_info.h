#pragma once

#include <string>

#include "engine/ui/draw_list.h"

namespace engine {

class Control;

// One visible control as inspection reports it.
struct UiNodeInfo {
    const Control* control = nullptr;
    int depth = 0;  // 0 for the root
    const char* type = "";
    std::string name;
    std::string text;         // label, button and input text (secret input text as bullets)
    std::string placeholder;  // inputs only
    Rect rect;                // as drawn and hit tested
    bool disabled = false;
    float opacity = 1.0f;  // with the ancestors' opacity multiplied in
};

}  // namespace engine
