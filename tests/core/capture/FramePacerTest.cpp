// When a mini window draws the frames it is handed.
#include "core/capture/FramePacer.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillet {
namespace {

TEST(FramePacerTest, AFrameIsDrawnAtOnceUnlessOneWasDrawnLessThanAnIntervalAgo) {
    const struct {
        const char* name;
        int rate;
        std::optional<double> lastDrawn;
        double now;
        double delay;
    } cases[] = {
        {"the first frame", 30, std::nullopt, 5.0, 0},
        {"an interval after the last", 30, 1.0, 1.0 + 1.0 / 30, 0},
        {"later than that", 30, 1.0, 2.0, 0},
        {"a little early", 30, 1.0, 1.0 + 1.0 / 30 - 0.002, 0.002},
        {"two frames almost together", 30, 1.0, 1.005, 1.0 / 30 - 0.005},
        {"a slow rate holds longer", 5, 1.0, 1.05, 0.2 - 0.05},
        {"a rate below 1 counts as 1", 0, 1.0, 1.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer;
        pacer.setFrameRate(c.rate);
        if (c.lastDrawn)
            pacer.frameDrawn(*c.lastDrawn);
        EXPECT_NEAR(pacer.delayForFrame(c.now), c.delay, 1e-9);
    }
}

TEST(FramePacerTest, FramesFasterThanTheRateAreDrawnAtTheRate) {
    // Frames every 10 ms for a second at 30 fps: the latest is drawn whenever one may be,
    // never two within an interval.
    FramePacer pacer;
    pacer.setFrameRate(30);
    int drawn = 0;
    double last = -1;
    std::optional<double> due;
    for (int tick = 0; tick <= 1000; ++tick) {
        const double now = tick / 1000.0;
        if (tick % 10 == 0 && !due)
            due = now + pacer.delayForFrame(now);
        if (due && now >= *due - 1e-9) {
            if (last >= 0) {
                EXPECT_GE(now - last, 1.0 / 30 - 1e-9) << "at " << now;
            }
            pacer.frameDrawn(now);
            last = now;
            ++drawn;
            due.reset();
        }
    }
    // Close to the rate: a frame is always waiting when the interval is over.
    EXPECT_GE(drawn, 28);
    EXPECT_LE(drawn, 31);
}

} // namespace
} // namespace quillet
