/*
 * isWaylandSession reports Wayland when the session type is exactly "wayland" or the Wayland
 * display is set and non-empty. The type comparison is case-sensitive, and a display name
 * overrides any other session type.
 */
#include "platform/x11/SessionDetection.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(SessionDetectionTest, WaylandFromSessionTypeOrWaylandDisplay) {
    struct Case {
        const char* sessionType;
        const char* waylandDisplay;
        bool wayland;
    };
    const Case cases[] = {
        {nullptr, nullptr, false},   {"x11", nullptr, false},      {"x11", "", false},
        {"wayland", nullptr, true},  {nullptr, "wayland-0", true}, {"tty", "wayland-1", true},
        {"Wayland", nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWaylandSession(c.sessionType, c.waylandDisplay), c.wayland)
            << (c.sessionType ? c.sessionType : "(unset)") << " / "
            << (c.waylandDisplay ? c.waylandDisplay : "(unset)");
    }
}

} // namespace
} // namespace quillet
