/*
 * Sizes the preview at `scale` times the mini window, shrunk by one common factor k until it fits
 * the allowed screen share, and centres it on the visible frame.
 */
#include "core/placement/PreviewPlacement.h"

#include <algorithm>

namespace quillet::PreviewPlacement {

Rect previewFrame(Size miniWindowSize, const Rect& visibleFrame, double scale) {
    const double w = miniWindowSize.width;
    const double h = miniWindowSize.height;
    // Never enlarged beyond `scale`, only shrunk to fit.
    const double k = std::min(maximumScreenShare * visibleFrame.height / (h * scale),
                              std::min(maximumScreenShare * visibleFrame.width / (w * scale), 1.0));
    // One k for both sides keeps the mini window's aspect ratio.
    const Size size{w * scale * k, h * scale * k};
    return {visibleFrame.midX() - size.width / 2, visibleFrame.midY() - size.height / 2, size.width,
            size.height};
}

} // namespace quillet::PreviewPlacement
