/*
 * Checks the values ClientWindow derives from fields set directly: its outer frame, whether it is
 * on screen, its stacking layer by window kind, and its application name, identifier and
 * application record. Each case starts from a default-constructed window and sets only the fields
 * the check reads.
 */
#include "platform/x11/ClientWindow.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(ClientWindowTest, FrameAddsBorderAndDecorations) {
    ClientWindow w;
    w.clientRect = {101, 122, 400, 300};
    w.frameExtents = {1, 1, 22, 5};
    // The extents read as left 1, right 1, top 22, bottom 5: x is 101 - 1 = 100, y is 122 - 22 =
    // 100, the width is 400 + 1 + 1 = 402 and the height is 300 + 22 + 5 = 327.
    EXPECT_EQ(w.frame(), (Rect{100, 100, 402, 327}));
    w.borderWidth = 2;
    // A border of 2 is added outside the decorations on every side: 100 - 2 = 98, and 402 + 2 * 2
    // = 406.
    EXPECT_EQ(w.frame(), (Rect{98, 98, 406, 331}));
}

TEST(ClientWindowTest, OnScreenNeedsViewableNotHiddenAndTheCurrentDesktop) {
    struct Case {
        const char* name;
        bool viewable;
        bool hidden;
        bool sticky;
        std::optional<std::uint32_t> desktop;
        std::optional<std::uint32_t> current;
        bool onScreen;
    };
    // A missing desktop property or a missing current desktop never hides a window, and being
    // sticky or on allDesktops overrides a desktop mismatch.
    const Case cases[] = {
        {"plain", true, false, false, 0, 0, true},
        {"unmapped", false, false, false, 0, 0, false},
        // A window manager that leaves a minimised window mapped still marks it hidden.
        {"hidden", true, true, false, 0, 0, false},
        {"other desktop", true, false, false, 2, 0, false},
        {"sticky on other desktop", true, false, true, 2, 0, true},
        {"all desktops", true, false, false, allDesktops, 3, true},
        {"no desktop property", true, false, false, std::nullopt, 1, true},
        {"no current desktop published", true, false, false, 2, std::nullopt, true},
    };
    for (const Case& c : cases) {
        ClientWindow w;
        w.isViewable = c.viewable;
        w.isHidden = c.hidden;
        w.isSticky = c.sticky;
        w.desktop = c.desktop;
        EXPECT_EQ(w.isOnScreen(c.current), c.onScreen) << c.name;
    }
}

// Only normal, dialog and utility windows sit on layer 0, and the desktop kind is also required to
// sit below it.
TEST(ClientWindowTest, OnlyApplicationWindowKindsAreLayerZero) {
    struct Case {
        WindowKind kind;
        bool layerZero;
    };
    const Case cases[] = {
        {WindowKind::normal, true},        {WindowKind::dialog, true},
        {WindowKind::utility, true},       {WindowKind::toolbar, false},
        {WindowKind::menu, false},         {WindowKind::splash, false},
        {WindowKind::dock, false},         {WindowKind::desktop, false},
        {WindowKind::dropdownMenu, false}, {WindowKind::popupMenu, false},
        {WindowKind::combo, false},        {WindowKind::tooltip, false},
        {WindowKind::notification, false}, {WindowKind::dnd, false},
    };
    for (const Case& c : cases) {
        ClientWindow w;
        w.kind = c.kind;
        EXPECT_EQ(w.layer() == 0, c.layerZero) << int(c.kind);
    }
    ClientWindow desktop;
    desktop.kind = WindowKind::desktop;
    EXPECT_LT(desktop.layer(), 0);
}

TEST(ClientWindowTest, ApplicationNameAndIdentifierFallBackInOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> desktopFileId, instance, windowClass, processName;
        std::optional<std::string> appName, bundleIdentifier;
    };
    // The name prefers the class and then the process name, never the instance. The identifier
    // prefers the desktop file id, then the instance, then the class.
    const Case cases[] = {
        {"everything", "org.example.Editor", "editor", "Editor", "editor-bin", "Editor",
         "org.example.Editor"},
        {"class only", std::nullopt, std::nullopt, "XTerm", std::nullopt, "XTerm", "XTerm"},
        {"instance and process", std::nullopt, "navigator", std::nullopt, "browser", "browser",
         "navigator"},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        ClientWindow w;
        w.pid = 42;
        w.desktopFileId = c.desktopFileId;
        w.wmInstance = c.instance;
        w.wmClass = c.windowClass;
        w.processName = c.processName;
        EXPECT_EQ(w.applicationName(), c.appName) << c.name;
        EXPECT_EQ(w.bundleIdentifier(), c.bundleIdentifier) << c.name;
        auto app = w.application();
        // application() exists exactly when a name does, and it carries the window's pid.
        EXPECT_EQ(app.has_value(), c.appName.has_value()) << c.name;
        if (app) {
            EXPECT_EQ(app->pid, 42);
        }
    }
}

} // namespace
} // namespace quillet
