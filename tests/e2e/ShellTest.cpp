// Quillet as a person meets it: it starts as a tray icon, its menu opens with a click on the
// icon, and choosing quit ends it cleanly. Started before any tray host, it keeps running and
// its icon appears once a host comes.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillet::e2e {
namespace {

namespace fs = std::filesystem;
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
    auto menuArea = settledGeometry(display, *menu);
    ASSERT_TRUE(menuArea);
    saveScreenshot("shell-tray-menu");

    // "退出 Quillet" is the menu's last item.
    clickAt(int(menuArea->x + menuArea->width / 2), int(menuArea->y + menuArea->height - 12));
    auto exitCode = quillet.processHandle().waitForExit(10s);
    ASSERT_TRUE(exitCode) << "Quillet did not quit";
    EXPECT_EQ(*exitCode, 0);
}

TEST(ShellTest, WithoutATrayHostItKeepsRunningAndItsIconAppearsWhenOneStarts) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected());
    const char* xsession = std::getenv("XSESSION");
    const char* session = std::getenv("XSESSION_STATEDIR");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(xsession && session && runtime) << "run inside scripts/xsession run";
    ASSERT_EQ(runCommand({xsession, "tray", "stop", session}, 20s).exitCode, 0);

    auto quillet = QuilletProcess::start();
    // Up once it has claimed the instance socket and answers a command through it.
    const auto socket = std::filesystem::path(runtime) / "quillet" /
                        ("instance-" + std::string(std::getenv("DISPLAY")) + ".socket");
    ASSERT_TRUE(display.waitUntil([&] { return std::filesystem::exists(socket); }))
        << "Quillet never claimed its instance socket";
    EXPECT_TRUE(display.waitUntil([&] {
        return QuilletProcess::run({"arrange"}, quillet.configHome()).exitCode == 0;
    })) << "Quillet without a tray does not answer";
    ASSERT_TRUE(quillet.processHandle().isRunning()) << "Quillet gave up without a tray";

    ASSERT_EQ(runCommand({xsession, "tray", "start", session}, 20s).exitCode, 0);
    auto icon = quillet.waitForEmbeddedTrayIcon(display);
    ASSERT_TRUE(icon) << "the icon did not appear once a tray host started";
    // The host lays a new icon out after embedding it; a click before it keeps still can
    // land where the icon no longer is.
    auto iconArea = settledGeometry(display, *icon, 3s);
    ASSERT_TRUE(iconArea);
    clickAt(int(iconArea->x + iconArea->width / 2), int(iconArea->y + iconArea->height / 2));
    EXPECT_TRUE(quillet.waitForPopup(display)) << "the late icon does not open the menu";
}

TEST(ShellTest, TerminationSignalShutsDownInOrder) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected());
    auto quillet = QuilletProcess::start();
    ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display));
    EXPECT_EQ(quillet.processHandle().stop(), 0) << "SIGTERM should end Quillet like quit";
}

// Without an X server to talk to, Quillet says so in one line and leaves nothing behind: no
// abort, and no instance socket or lock for the next start to get past.
TEST(ShellTest, AnUnreachableDisplayEndsWithOneLineAndLeavesNothingBehind) {
    std::string pattern = (fs::temp_directory_path() / "quillet-e2e-nodisplay-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const fs::path runtime = root / "runtime";
    fs::create_directory(runtime);
    // A display number no server can have (its TCP port would be beyond 65535), a name that
    // is not a display, and a screen the running server does not have.
    const std::string displays[] = {":987654", "not a display",
                                    std::string(std::getenv("DISPLAY")) + ".97"};
    for (const std::string& name : displays) {
        const auto result =
            QuilletProcess::run({"close-all"}, root / "config",
                                {{"DISPLAY", name}, {"XDG_RUNTIME_DIR", runtime.string()}});
        EXPECT_EQ(result.exitCode, 1) << name;
        ASSERT_EQ(result.errorLines.size(), 1u) << name;
        EXPECT_TRUE(
            result.errorLines[0].starts_with("quillet: cannot reach X display \"" + name + "\": "))
            << result.errorLines[0];
        EXPECT_TRUE(fs::is_empty(runtime)) << name;
        EXPECT_FALSE(fs::exists(root / "config")) << name;
    }
    fs::remove_all(root);
}

} // namespace
} // namespace quillet::e2e
