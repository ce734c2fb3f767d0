// Quillet itself, run by an e2e test: started with a settings directory of its own (so tests
// never share or touch a user's preferences), found on the screen through its tray icon and
// its popup menus, stopped by pid. Its standard error is kept, and when it is done with (the
// object is destroyed or replaced) every line must be an expected one, or the test fails: X
// errors, Qt warnings and sanitizer reports have no place in a run that went well.
#pragma once

#include "tests/e2e/harness/TestProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <xcb/xcb.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillet::e2e {

class QuilletProcess {
public:
    // Starts the program under test (or `program`, an installed copy) with `arguments` and
    // extra environment variables, as a returning user who has finished the guide (it would
    // cover the windows a test drives); fails the test when it cannot start.
    static QuilletProcess start(const std::vector<std::string>& arguments = {},
                                const std::map<std::string, std::string>& environment = {},
                                const std::optional<std::filesystem::path>& program = {});
    // The same with the settings file `preferencesFrom` (another run's, copied), or with no
    // settings at all: the first start of a new user.
    static QuilletProcess
    startWithSettings(const std::optional<std::filesystem::path>& preferencesFrom,
                      const std::vector<std::string>& arguments = {},
                      const std::map<std::string, std::string>& environment = {});

    QuilletProcess() = default;
    QuilletProcess(QuilletProcess&& other);
    // Finishes this one first: its standard error is checked before it is replaced.
    QuilletProcess& operator=(QuilletProcess&& other);
    ~QuilletProcess();

    pid_t pid() const { return process.pid(); }
    TestProcess& processHandle() { return process; }
    const std::filesystem::path& configHome() const { return config; }

    // A line this run may print besides those any run may: an ECMAScript regular expression
    // that must match the whole line.
    void expectOnStderr(const std::string& pattern);
    // What it has written to its standard error so far, line by line.
    std::vector<std::string> stderrLines() const;

    // Our status icon once the tray host (the owner of _NET_SYSTEM_TRAY_S0) has embedded it
    // into one of its windows; nothing when that has not happened before the deadline.
    std::optional<xcb_window_t> waitForEmbeddedTrayIcon(XTestDisplay& display);
    // A popup (override-redirect) window of ours that is mapped, at least 100 x 40 pixels.
    std::optional<xcb_window_t> waitForPopup(XTestDisplay& display);
    // A managed, viewable window of ours: a mini window (the only other one, a mini window's
    // preview, shows only while the pointer rests on a mini window).
    std::optional<xcb_window_t> waitForMiniWindow(XTestDisplay& display);
    // Pins `window` through the command line and waits for its mini window; fails the test
    // with the command's output when the pin is refused.
    std::optional<xcb_window_t> pinWindow(XTestDisplay& display, xcb_window_t window);

    // The same program run to its end with `arguments` (a second instance, a command), with
    // extra environment variables. A command speaks for itself on standard error: every line
    // it writes there must start with "quillet: ", or the test fails; the lines are in the
    // result's errorLines.
    static CommandResult run(const std::vector<std::string>& arguments,
                             const std::filesystem::path& configHome,
                             const std::map<std::string, std::string>& environment = {},
                             const std::optional<std::filesystem::path>& program = {});

private:
    // `preferences`: the settings file's text, or a file to copy; nothing for none.
    static QuilletProcess launch(const std::vector<std::string>& arguments,
                                 const std::map<std::string, std::string>& environment,
                                 const std::optional<std::filesystem::path>& program,
                                 const std::function<void(const std::filesystem::path&)>& settle);
    // Stops the process, checks its standard error and removes its directory.
    void finish();

    TestProcess process;
    // Holds the settings directory and the standard error file.
    std::filesystem::path directory;
    std::filesystem::path config;
    std::vector<std::string> expectedLines;
};

// The geometry of `window` in root coordinates (x, y, width, height).
std::optional<Rect> rootGeometry(XTestDisplay& display, xcb_window_t window);
// The geometry once it has kept still for 300 ms: a menu grows and moves as its rows arrive, so
// a click aimed at an item waits for this. The last one seen when it never settles in `timeout`.
std::optional<Rect> settledGeometry(XTestDisplay& display, xcb_window_t window,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
// A left click at a root position, the way a person's pointer makes it (XTEST via xdotool).
void clickAt(int x, int y);
// Runs xdotool with `arguments`, as a person's pointer or keyboard would act; fails the test
// when xdotool does.
void xdotool(const std::vector<std::string>& arguments);
// Saves a picture of the whole screen for a person to look at; returns its path.
std::filesystem::path saveScreenshot(const std::string& name);

} // namespace quillet::e2e
