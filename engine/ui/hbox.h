/*
 * Fixes a BoxContainer's axis to horizontal; the layout itself is left to the base class.
 */
#pragma once

#include <string>
#include <utility>

#include "engine/ui/box_container.h"

namespace engine {

class HBox : public BoxContainer {
public:
    explicit HBox(std::string name = {}) : BoxContainer(Axis::Horizontal, std::move(name)) {}
    const char* type_name() const override { return "HBox"; }
};

}  // namespace engine
