#include "core/geometry/CoordinateSpaces.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

struct RectCase {
    const char* name;
    Rect windowServer;
    double primaryMaxY;
    Rect screen;
};

const RectCase rectCases[] = {
    {"window near the top", {10, 100, 200, 50}, 900, {10, 750, 200, 50}},
    // A target whose bottom edge is at y = 100 on a 900-high primary lands at 900 - (100 + h).
    {"bottom edge at 100", {30, 500, 400, 300}, 900, {30, 100, 400, 300}},
    {"the primary screen itself", {0, 0, 1440, 900}, 900, {0, 0, 1440, 900}},
    // The X root's origin is not the primary's corner: primary at root y = 200.
    {"primary below the root origin", {0, 200, 1440, 900}, 1100, {0, 0, 1440, 900}},
    {"screen above the primary", {0, -1080, 1920, 1080}, 900, {0, 900, 1920, 1080}},
    {"empty rectangle", {5, 5, 0, 0}, 900, {5, 895, 0, 0}},
};

TEST(CoordinateSpaces, RectanglesConvertBothWays) {
    for (const auto& c : rectCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenRectFromWindowServer(c.windowServer, c.primaryMaxY), c.screen);
        EXPECT_EQ(windowServerRectFromScreen(c.screen, c.primaryMaxY), c.windowServer);
    }
}

struct PointCase {
    const char* name;
    Point windowServer;
    double primaryMaxY;
    Point screen;
};

const PointCase pointCases[] = {
    {"top-left corner of the primary", {0, 0}, 900, {0, 900}},
    {"bottom-left corner of the primary", {0, 900}, 900, {0, 0}},
    {"inside", {100.5, 250.25}, 900, {100.5, 649.75}},
    {"primary below the root origin", {20, 200}, 1100, {20, 900}},
    {"on a screen above the primary", {20, -100}, 900, {20, 1000}},
};

TEST(CoordinateSpaces, PointsConvertBothWays) {
    for (const auto& c : pointCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenPointFromWindowServer(c.windowServer, c.primaryMaxY), c.screen);
        EXPECT_EQ(windowServerPointFromScreen(c.screen, c.primaryMaxY), c.windowServer);
    }
}

// A point inside a rectangle stays inside it after both are converted: the rectangle rule
// (y' = P - y - h) and the point rule (y' = P - y) agree.
TEST(CoordinateSpaces, PointAndRectangleRulesAgree) {
    const Rect r{40, 60, 300, 200};
    const double p = 1050;
    const Rect converted = screenRectFromWindowServer(r, p);
    const Point topLeft = screenPointFromWindowServer({r.minX(), r.minY()}, p);
    const Point bottomLeft = screenPointFromWindowServer({r.minX(), r.maxY()}, p);
    EXPECT_EQ(topLeft.y, converted.maxY());
    EXPECT_EQ(bottomLeft.y, converted.minY());
}

} // namespace
} // namespace quillet
