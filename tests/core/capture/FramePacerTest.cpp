// When a mini window draws the frames it is handed.
#include "core/capture/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quillet {
namespace {

TEST(FramePacerTest, AFrameWaitsOnlyWhenItComesTooSoonOrTheRateIsSpent) {
    const struct {
        const char* name;
        int rate;
        std::vector<double> drawn;
        double now;
        double delay;
    } cases[] = {
        {"the first frame", 30, {}, 5.0, 0},
        {"an interval after the last", 30, {1.0}, 1.0 + 1.0 / 30, 0},
        {"a little early, after a pause", 30, {1.0}, 1.0 + 1.0 / 30 - 0.002, 0},
        {"two frames almost together", 30, {1.0}, 1.005, 0.5 / 30 - 0.005},
        {"a slow rate holds longer", 5, {1.0}, 1.05, 0.1 - 0.05},
        {"a rate below 1 counts as 1", 0, {1.0}, 1.2, 0.5 - 0.2},
        // Three drawings half an interval apart spent the spare credit: the next waits
        // until a whole one is earned again.
        {"the rate spent", 30, {1.0, 1.0 + 0.5 / 30, 1.0 + 1.0 / 30}, 1.0 + 1.5 / 30, 0.5 / 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer;
        pacer.setFrameRate(c.rate);
        for (double at : c.drawn)
            pacer.frameDrawn(at);
        EXPECT_NEAR(pacer.delayForFrame(c.now), c.delay, 1e-9);
    }
}

// A mini window's part: frames arrive at the given times (milliseconds); one that must wait is
// held (a later one replaces it) and drawn when its wait is over. The times of the drawings.
std::vector<double> drawingsOf(const std::vector<int>& arrivals, int rate, int untilMs) {
    FramePacer pacer;
    pacer.setFrameRate(rate);
    std::vector<double> drawn;
    std::optional<double> due;
    std::size_t next = 0;
    for (int tick = 0; tick <= untilMs; ++tick) {
        const double now = tick / 1000.0;
        for (; next < arrivals.size() && arrivals[next] == tick; ++next) {
            if (!due)
                due = now + pacer.delayForFrame(now);
        }
        if (due && now >= *due - 1e-9) {
            pacer.frameDrawn(now);
            drawn.push_back(now);
            due.reset();
        }
    }
    return drawn;
}

TEST(FramePacerTest, FramesFasterThanTheRateAreDrawnAtTheRate) {
    // Frames every 10 ms for two seconds at 30 fps.
    std::vector<int> arrivals;
    for (int at = 0; at <= 2000; at += 10)
        arrivals.push_back(at);
    const std::vector<double> drawn = drawingsOf(arrivals, 30, 2000);
    for (std::size_t i = 1; i < drawn.size(); ++i)
        EXPECT_GE(drawn[i] - drawn[i - 1], 0.5 / 30 - 1e-9) << "at " << drawn[i];
    // The rate, plus the one spare drawing at the start.
    EXPECT_GE(drawn.size(), 58u);
    EXPECT_LE(drawn.size(), 62u);
    // Over any second after the first: no more than the rate.
    for (double from = 1.0; from + 1.0 <= 2.0 + 1e-9; from += 0.1) {
        const auto inSecond = std::count_if(drawn.begin(), drawn.end(), [&](double t) {
            return t >= from - 1e-9 && t < from + 1.0 - 1e-9;
        });
        EXPECT_LE(inSecond, 31) << "from " << from;
    }
}

TEST(FramePacerTest, FramesAtTheRateAreDrawnAsTheyComeAfterOneComesLate) {
    // Frames every 34 ms, as a stream paced at 30 fps delivers them; one reaches the main
    // thread 27 ms late, and the next on time, 7 ms after it. After that one, every frame is
    // drawn the moment it comes: the late one must not set the step of the drawings, or each
    // frame would wait about 27 ms from then on.
    std::vector<int> arrivals;
    for (int n = 0; n < 60; ++n)
        arrivals.push_back(n * 34 + (n == 10 ? 27 : 0));
    const std::vector<double> drawn = drawingsOf(arrivals, 30, 60 * 34);
    ASSERT_EQ(drawn.size(), arrivals.size());
    for (std::size_t n = 12; n < arrivals.size(); ++n)
        EXPECT_NEAR(drawn[n], arrivals[n] / 1000.0, 1e-9) << "frame " << n;
}

} // namespace
} // namespace quillet
