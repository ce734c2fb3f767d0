/*
 * Turns scale and opacity values into menu labels and decides which menu entry is checked. The
 * checks use tolerances, because widths and opacities come from arithmetic rather than from the
 * choice lists.
 */
#include "core/placement/MiniWindowMenuChoices.h"

#include "core/placement/MiniWindowSizing.h"

#include <cmath>
#include <cstdio>

namespace quillet::MiniWindowMenuChoices {

std::string scaleLabel(double scale) {
    // For 1.2 this prints "1.20" and drops the zero to give "1.2"; for 2.0 it gives "2". Only one
    // zero can trail here, because whole numbers return earlier.
    const double rounded = std::round(scale * 100) / 100;
    char text[64];
    if (rounded == std::floor(rounded)) {
        std::snprintf(text, sizeof text, "%.0f", rounded);
        return text;
    }
    std::snprintf(text, sizeof text, "%.2f", rounded);
    std::string label = text;
    if (label.ends_with('0'))
        label.pop_back();
    return label;
}

bool isScaleChecked(double panelWidth, double scale) {
    // 390 / 320 = 1.21875, which is 0.019 from 1.2 and so counts as 1.2x.
    return std::abs(panelWidth / MiniWindowSizing::baseWidth - scale) < 0.03;
}

long opacityPercent(double opacity) {
    return std::lround(opacity * 100);
}

bool isOpacityChecked(double opacity, int percent) {
    return std::abs(opacity * 100 - percent) < 1;
}

} // namespace quillet::MiniWindowMenuChoices
