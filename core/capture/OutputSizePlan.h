// Which sizes a stream scales its frames to, from the sizes its consumers show them at: the
// mini window, and the enlarged preview while it is shown. Each grab is scaled once per size,
// off the main thread, so no consumer scales a frame where it is drawn.
#pragma once

#include "core/geometry/Size.h"

#include <optional>

namespace quillet {

enum class FrameConsumer { miniWindow, preview };

struct OutputSizePlan {
    // The stream's output size: the largest shown size.
    Size primary;
    // A second size scaled from the same grab, for a smaller consumer shown at the same time;
    // empty when there is none.
    Size secondary;

    friend bool operator==(const OutputSizePlan&, const OutputSizePlan&) = default;

    // From the device-pixel size of the mini window's picture (kept while the mini window is
    // hidden: it comes back at that size) and of the preview's while it is shown. The larger
    // by area is the primary size, a smaller, different one the secondary. With neither the
    // plan is empty: frames at the source's own size.
    static OutputSizePlan forShownSizes(std::optional<Size> miniWindow,
                                        std::optional<Size> preview);

    // Which of the two sizes `shownSize` should be drawn from: the one equal to it, else the
    // primary (stretched until the stream catches up).
    bool usesSecondary(Size shownSize) const;
};

} // namespace quillet
