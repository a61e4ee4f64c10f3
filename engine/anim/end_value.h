#pragma once

namespace engine {

// Where a track ends: a fixed value, or one worked out from the start value when the track
// starts (start + delta, start × factor, component-wise for vectors).
template <typename T>
class EndValue {
public:
    // A plain value is a fixed end.
    EndValue(T value) : value_(value) {}

    static EndValue by(T delta) { return EndValue(delta, Kind::Add); }
    static EndValue times(T factor) { return EndValue(factor, Kind::Multiply); }

    T resolve(const T& start) const {
        switch (kind_) {
            case Kind::Add:
                return start + value_;
            case Kind::Multiply:
                return start * value_;
            case Kind::Fixed:
                break;
        }
        return value_;
    }

private:
    enum class Kind { Fixed, Add, Multiply };
    EndValue(T value, Kind kind) : value_(value), kind_(kind) {}

    T value_;
    Kind kind_ = Kind::Fixed;
};

}  // namespace engine
