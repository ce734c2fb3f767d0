// Whole-pixel rectangles and sizes, as the X server counts them.
#pragma once

#include <algorithm>

namespace quillet {

struct PixelSize {
    int width = 0;
    int height = 0;

    // Zero or negative sides both count as empty.
    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    PixelSize size() const { return {width, height}; }
    // The right edge is exclusive: {x 0, width 10} covers pixels 0 to 9 and maxX is 10.
    int maxX() const { return x + width; }
    int maxY() const { return y + height; }
    PixelRect offsetBy(int dx, int dy) const { return {x + dx, y + dy, width, height}; }
    // The overlap; empty (zero size) when there is none.
    PixelRect intersection(const PixelRect& other) const {
        const int left = std::max(x, other.x);
        const int top = std::max(y, other.y);
        const int right = std::min(maxX(), other.maxX());
        const int bottom = std::min(maxY(), other.maxY());
        // Rectangles that only touch are empty here: {0,0,10,10} and {10,0,5,5} give left 10 and
        // right 10.
        if (right <= left || bottom <= top) {
            return {};
        }
        // The result is in the same coordinates as both inputs.
        return {left, top, right - left, bottom - top};
    }

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

} // namespace quillet
