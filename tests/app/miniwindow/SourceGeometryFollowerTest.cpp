// Following a mini window's source over the fake desktop: what a region of a window shows of
// it as the window changes size, and when that counts as a new shape.
#include "app/miniwindow/SourceGeometryFollower.h"
#include "tests/app/catalog/MainThreadWait.h"
#include "tests/app/miniwindow/MiniWindowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Change = SourceGeometryFollower::ContentSizeChange;

class SourceGeometryFollowerTest : public MiniWindowFixture {
protected:
    // Two polls: a new size counts once two readings agree.
    void pollTwice(SourceGeometryFollower& follower) {
        follower.poll();
        follower.poll();
    }
};

TEST_F(SourceGeometryFollowerTest, ARegionOfAWindowShowsItsShareOfTheWindowsNewSize) {
    const WindowId id = openWindow({100, 100, 800, 400});
    const ScreenRegion region{.displayID = 1,
                              .rect = {100, 100, 400, 100},
                              .sourceWindow = record(id),
                              .relativeRect = Rect{0, 0, 0.5, 0.25}};
    SourceGeometryFollower follower(services(), std::nullopt, region);
    std::vector<Change> changes;
    follower.onContentSizeChanged = [&](const Change& change) { changes.push_back(change); };
    EXPECT_EQ(follower.contentSize(), (Size{400, 100}));

    struct Step {
        Size window;
        Size content;
        bool shapeChanged;
    };
    const Step steps[] = {
        {{1600, 800}, {800, 200}, false}, // twice the size, the same shape
        {{800, 800}, {400, 200}, true},   // a square window: a share of 2:1, no longer 4:1
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.window.width);
        desktop.resizeWindow(id, step.window);
        follower.poll();
        EXPECT_TRUE(changes.empty()) << "one reading is not settled";
        follower.poll();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].sourceSize, step.window) << "the capture follows the whole window";
        EXPECT_EQ(changes[0].contentSize, step.content);
        EXPECT_EQ(changes[0].shapeChanged, step.shapeChanged);
        EXPECT_EQ(follower.contentSize(), step.content);
        changes.clear();
    }

    // Half a point is noise.
    desktop.resizeWindow(id, {800.5, 800});
    pollTwice(follower);
    EXPECT_TRUE(changes.empty());
}

// Every mini window polls four times a second, and on X11 each lookup is a round trip: one
// poll looks the source window up once, whether it finds it, resized, or no longer listed.
TEST_F(SourceGeometryFollowerTest, APollLooksTheSourceWindowUpOnce) {
    const WindowId id = openWindow({100, 100, 800, 400});
    SourceGeometryFollower follower(services(), record(id), std::nullopt);
    // The follower's first step binds to the window's accessibility element on the worker
    // thread, which looks the window up too: counted while a poll runs, it would be taken for
    // the poll's.
    ASSERT_TRUE(drain(worker));
    const auto lookups = [&] {
        return std::ranges::count(desktop.calls(), "windowServer.windowInfo " + std::to_string(id));
    };
    const auto lookupsOfOnePoll = [&] {
        desktop.clearCalls();
        follower.poll();
        return lookups();
    };

    EXPECT_EQ(lookupsOfOnePoll(), 1);
    desktop.resizeWindow(id, {1000, 500});
    EXPECT_EQ(lookupsOfOnePoll(), 1);
    follower.poll();
    EXPECT_EQ(follower.contentSize().width, 1000) << "the one lookup still settles the size";

    desktop.destroyWindow(id);
    EXPECT_EQ(lookupsOfOnePoll(), 1);
}

} // namespace
} // namespace quillet
