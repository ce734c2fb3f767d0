// Quillet itself, run by an e2e test: started with a settings directory of its own (so tests
// never share or touch a user's preferences), found on the screen through its tray icon and
// its popup menus, stopped by pid.
#pragma once

#include "tests/e2e/harness/TestProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <xcb/xcb.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillet::e2e {

class QuilletProcess {
public:
    // Starts the program under test with `arguments` and extra environment variables; fails
    // the test when it cannot start.
    static QuilletProcess start(const std::vector<std::string>& arguments = {},
                                const std::map<std::string, std::string>& environment = {});

    QuilletProcess() = default;
    QuilletProcess(QuilletProcess&&) = default;
    QuilletProcess& operator=(QuilletProcess&&) = default;
    ~QuilletProcess();

    pid_t pid() const { return process.pid(); }
    TestProcess& processHandle() { return process; }
    const std::filesystem::path& configHome() const { return config; }

    // Our status icon once the tray host (the owner of _NET_SYSTEM_TRAY_S0) has embedded it
    // into one of its windows; nothing when that has not happened before the deadline.
    std::optional<xcb_window_t> waitForEmbeddedTrayIcon(XTestDisplay& display);
    // A popup (override-redirect) window of ours that is mapped, at least 100 x 40 pixels.
    std::optional<xcb_window_t> waitForPopup(XTestDisplay& display);
    // A managed, viewable window of ours: a mini window (Quillet has no other).
    std::optional<xcb_window_t> waitForMiniWindow(XTestDisplay& display);

    // The same program run to its end with `arguments` (a second instance, a command).
    static CommandResult run(const std::vector<std::string>& arguments,
                             const std::filesystem::path& configHome);

private:
    TestProcess process;
    std::filesystem::path config;
};

// The geometry of `window` in root coordinates (x, y, width, height).
std::optional<Rect> rootGeometry(XTestDisplay& display, xcb_window_t window);
// A left click at a root position, the way a person's pointer makes it (XTEST via xdotool).
void clickAt(int x, int y);
// Saves a picture of the whole screen for a person to look at; returns its path.
std::filesystem::path saveScreenshot(const std::string& name);

} // namespace quillet::e2e
