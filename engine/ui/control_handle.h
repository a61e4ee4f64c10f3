#pragma once

#include <memory>

#include "engine/ui/control.h"

namespace engine {

// A non-owning reference to a control that reads as null once the control is destroyed.
class ControlHandle {
public:
    ControlHandle() = default;
    explicit ControlHandle(Control* control)
        : control_(control), token_(control != nullptr ? control->alive_token()
                                                       : std::weak_ptr<const void>{}) {}

    Control* get() const { return token_.expired() ? nullptr : control_; }
    void reset() { *this = ControlHandle{}; }

private:
    Control* control_ = nullptr;
    std::weak_ptr<const void> token_;
};

}  // namespace engine
