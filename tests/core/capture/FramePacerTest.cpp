// When a mini window draws the frames it is handed.
#include "core/capture/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quillet {
namespace {

TEST(FramePacerTest, AFrameWaitsOnlyWhenItComesTooSoonOrTheRateIsSpent) {
    const std::vector<double> spent{1.0, 1.0 + 0.5 / 30, 1.0 + 1.0 / 30};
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
        // until a whole one is earned again, unless it comes on schedule: most of an interval
        // after the one before it, it is drawn without the credit it lacks.
        {"the rate spent", 30, spent, 1.0 + 1.5 / 30, 0.5 / 30},
        {"on schedule with the rate spent", 30, spent, 1.0 + 1.9 / 30, 0},
        {"not yet on schedule with the rate spent", 30, spent, 1.0 + 1.7 / 30, 0.3 / 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer;
        pacer.setFrameRate(c.rate);
        for (double at : c.drawn) {
            pacer.frameArrived(at);
            pacer.frameDrawn(at);
        }
        EXPECT_NEAR(pacer.frameArrived(c.now), c.delay, 1e-9);
    }
}

// A mini window's part: frames arrive at the given times (seconds); one that must wait is held
// (a later one replaces it, and is drawn at once if it need not wait) and drawn when its wait is
// over. The times of the drawings up to the last arrival.
std::vector<double> drawingsOf(const std::vector<double>& arrivals, int rate) {
    FramePacer pacer;
    pacer.setFrameRate(rate);
    std::vector<double> drawn;
    bool holding = false;
    double due = 0;
    const auto draw = [&](double at) {
        pacer.frameDrawn(at);
        drawn.push_back(at);
        holding = false;
    };
    for (double at : arrivals) {
        if (holding && due <= at)
            draw(due);
        const double wait = pacer.frameArrived(at);
        if (wait <= 0) {
            draw(at);
        } else if (!holding) {
            holding = true;
            due = at + wait;
        }
    }
    return drawn;
}

TEST(FramePacerTest, FramesFasterThanTheRateAreDrawnAtTheRate) {
    // Frames every 10 ms for two seconds at 30 fps.
    std::vector<double> arrivals;
    for (int at = 0; at <= 2000; at += 10)
        arrivals.push_back(at / 1000.0);
    const std::vector<double> drawn = drawingsOf(arrivals, 30);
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
    std::vector<double> arrivals;
    for (int n = 0; n < 60; ++n)
        arrivals.push_back((n * 34 + (n == 10 ? 27 : 0)) / 1000.0);
    const std::vector<double> drawn = drawingsOf(arrivals, 30);
    ASSERT_EQ(drawn.size(), arrivals.size());
    for (std::size_t n = 12; n < arrivals.size(); ++n)
        EXPECT_NEAR(drawn[n], arrivals[n], 1e-9) << "frame " << n;
}

TEST(FramePacerTest, FramesAtExactlyTheRateAreDrawnAsTheyComeAfterTwoCameTogether) {
    // A stream's first frame and, 1.2 ms later, the one at the size the view asked for; then a
    // frame every interval, as the capture thread's grid delivers them, each up to a
    // millisecond late on the main thread. The second of the pair waits half an interval and
    // spends the spare credit. Every frame from the fourth on is drawn the moment it comes:
    // the stream never pauses, so waiting for the credit would hold each frame for good.
    std::vector<double> arrivals{0, 0.0012};
    for (int n = 0; n < 90; ++n)
        arrivals.push_back(0.0306 + n / 30.0 + (n % 3) * 0.0005);
    const std::vector<double> drawn = drawingsOf(arrivals, 30);
    ASSERT_EQ(drawn.size(), arrivals.size());
    EXPECT_NEAR(drawn[1], 0.5 / 30, 1e-9);
    for (std::size_t n = 3; n < arrivals.size(); ++n)
        EXPECT_NEAR(drawn[n], arrivals[n], 1e-9) << "frame " << n;
}

} // namespace
} // namespace quillet
