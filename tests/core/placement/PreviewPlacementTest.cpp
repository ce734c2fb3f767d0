/*
 * Tests the preview frame, a copy of the mini-window size scaled by a factor and centred in a
 * visible frame. When the scaled copy is too large it keeps its shape and is bounded by the
 * visible frame: in these cases the bound is 82% of the frame's width (820 of 1000) or of its
 * height (410 of 500).
 */
#include "core/placement/PreviewPlacement.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

struct PreviewCase {
    const char* name;
    Size mini;
    Rect visible;
    double scale;
    Rect expected;
};

TEST(PreviewPlacementTest, PreviewFrame) {
    // For the first case, 900 x 600 centred in 1440 x 875 gives an origin of ((1440 - 900) / 2,
    // (875 - 600) / 2) = (270, 137.5).
    const PreviewCase cases[] = {
        {"three times the mini window, centred",
         {300, 200},
         {0, 0, 1440, 875},
         3,
         {270, 137.5, 900, 600}},
        {"the width bound wins",
         {300, 200},
         {0, 0, 1000, 700},
         3,
         {90, 350 - 546.6666666666666 / 2, 820, 546.6666666666666}},
        {"the height bound wins",
         {300, 200},
         {0, 0, 3000, 500},
         3,
         {1500 - 615.0 / 2, 45, 615, 410}},
        {"a scale below 1 shrinks it", {300, 200}, {0, 0, 1440, 875}, 0.5, {645, 387.5, 150, 100}},
        {"centred on a visible frame that is not at the origin",
         {300, 200},
         {1440, -180, 1920, 1050},
         2,
         {1440 + 960 - 300, -180 + 525 - 200, 600, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect frame = PreviewPlacement::previewFrame(c.mini, c.visible, c.scale);
        EXPECT_NEAR(frame.x, c.expected.x, 1e-9);
        EXPECT_NEAR(frame.y, c.expected.y, 1e-9);
        EXPECT_NEAR(frame.width, c.expected.width, 1e-9);
        EXPECT_NEAR(frame.height, c.expected.height, 1e-9);
    }
}

} // namespace
} // namespace quillet
