/*
 * Fixes the axis of BoxContainer to vertical and names the type; everything else is inherited.
 */
#pragma once

#include <string>
#include <utility>

#include "engine/ui/box_container.h"

namespace engine {

class VBox : public BoxContainer {
public:
    explicit VBox(std::string name = {}) : BoxContainer(Axis::Vertical, std::move(name)) {}
    const char* type_name() const override { return "VBox"; }
};

}  // namespace engine
