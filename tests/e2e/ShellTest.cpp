// Quillet as a person meets it: it starts as a tray icon, its menu opens with a click on the
// icon, and choosing quit ends it cleanly.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

TEST(ShellTest, TrayIconOpensTheMenuAndQuitEndsTheProcessCleanly) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";

    auto quillet = QuilletProcess::start({}, {{"LANGUAGE", "zh_CN"}});
    auto icon = quillet.waitForEmbeddedTrayIcon(display);
    ASSERT_TRUE(icon) << "the status icon never embedded in the tray";
    auto iconArea = rootGeometry(display, *icon);
    ASSERT_TRUE(iconArea);

    // No window of ours is a managed top-level window: no taskbar entry, no main window.
    for (xcb_window_t client : display.clientList()) {
        auto pids = display.cardinals(client, "_NET_WM_PID");
        EXPECT_TRUE(pids.empty() || pid_t(pids.front()) != quillet.pid())
            << "Quillet put up a window";
    }

    clickAt(int(iconArea->x + iconArea->width / 2), int(iconArea->y + iconArea->height / 2));
    auto menu = quillet.waitForPopup(display);
    ASSERT_TRUE(menu) << "no menu opened after a click on the tray icon";
    auto menuArea = rootGeometry(display, *menu);
    ASSERT_TRUE(menuArea);
    saveScreenshot("shell-tray-menu");

    // "退出 Quillet" is the menu's last item.
    clickAt(int(menuArea->x + menuArea->width / 2), int(menuArea->y + menuArea->height - 12));
    auto exitCode = quillet.processHandle().waitForExit(10s);
    ASSERT_TRUE(exitCode) << "Quillet did not quit";
    EXPECT_EQ(*exitCode, 0);
}

TEST(ShellTest, TerminationSignalShutsDownInOrder) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected());
    auto quillet = QuilletProcess::start();
    ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display));
    EXPECT_EQ(quillet.processHandle().stop(), 0) << "SIGTERM should end Quillet like quit";
}

} // namespace
} // namespace quillet::e2e
