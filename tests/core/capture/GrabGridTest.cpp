// When a capture stream may be read again.
#include "core/capture/GrabGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace quillet {
namespace {

constexpr std::int64_t ms = 1'000'000;

TEST(GrabGridTest, TheNextReadIsTheNextGridMomentAtLeastHalfAnIntervalOn) {
    // 10 fps: moments every 100 ms.
    const struct {
        const char* name;
        std::int64_t last;
        std::int64_t next;
    } cases[] = {
        {"read on the grid", 1000 * ms, 1100 * ms},
        {"read just after a moment", 1002 * ms, 1100 * ms},
        {"read half an interval late", 1050 * ms, 1100 * ms},
        {"read later than that", 1070 * ms, 1120 * ms},
        {"read just before a moment", 1099 * ms, 1149 * ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextGrabTime(c.last, 10), c.next);
    }
    EXPECT_EQ(nextGrabTime(1000 * ms, 0), 2000 * ms) << "a rate below 1 counts as 1";
}

TEST(GrabGridTest, StreamsReadAtDifferentMomentsMeetOnTheGridAndNoneReadsTwiceAnInterval) {
    // Three streams at 30 fps whose sources change every 27, 33 and 40 ms, each read at the
    // first moment it is both changed and allowed to be read.
    const std::int64_t periods[] = {27 * ms, 33 * ms, 40 * ms};
    const std::int64_t interval = 1'000'000'000 / 30;
    std::map<std::int64_t, int> readsAt;
    for (std::int64_t period : periods) {
        std::int64_t allowed = 0;
        std::int64_t changed = 3 * ms + period;
        std::vector<std::int64_t> reads;
        while (changed < 2000 * ms) {
            const std::int64_t read = std::max(changed, allowed);
            reads.push_back(read);
            allowed = nextGrabTime(read, 30);
            // The next change after this read.
            while (changed <= read)
                changed += period;
        }
        for (std::size_t i = 1; i < reads.size(); ++i) {
            EXPECT_GE(reads[i] - reads[i - 1], interval / 2);
            EXPECT_NE(reads[i] / interval, reads[i - 1] / interval) << "two reads in one interval";
        }
        // The average rate stays at or below 30.
        EXPECT_LE(reads.size(), 61u);
        for (std::int64_t read : reads)
            ++readsAt[read];
    }
    // The streams whose sources change at least as often as the rate are read together.
    int together = 0;
    for (const auto& [at, count] : readsAt)
        together += count >= 2 ? count : 0;
    EXPECT_GE(together, 2 * 50);
}

} // namespace
} // namespace quillet
