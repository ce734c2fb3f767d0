// A width and height, in points or pixels as the caller states.
#pragma once

namespace quillet {

struct Size {
    double width = 0;
    double height = 0;

    bool isEmpty() const { return !(width > 0) || !(height > 0); }

    friend bool operator==(const Size&, const Size&) = default;
};

} // namespace quillet
