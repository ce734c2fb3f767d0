// Window control, window watches, process watches and the permission checks against a real
// window manager (openbox) in the virtual X session.
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Availability.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XConnection.h"
#include "tests/e2e/harness/CapturedStderr.h"
#include "tests/e2e/harness/PostedCalls.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// Members are destroyed in reverse order: the objects given posted.poster() go before posted, and
// display goes last.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test reads the server through display, so without it nothing else can run.
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        // The window manager owns its selection a moment before it publishes what it supports.
        ASSERT_TRUE(display.waitUntil([&] {
            auto supported = display.atomList(display.root(), "_NET_SUPPORTED");
            return std::ranges::find(supported, display.atom("_NET_MOVERESIZE_WINDOW")) !=
                   supported.end();
        }));
        auto opened = XConnection::open();
        ASSERT_TRUE(opened) << opened.error().description;
        connection = *opened;
        // The permissions test shows that passing true instead makes the report a Wayland session.
        // false keeps it a plain X session.
        auto started = X11Availability::start("", false, posted.poster());
        ASSERT_TRUE(started) << started.error().description;
        availability = std::move(*started);
        // As the platform does once it has made these services.
        availability->setServices({PlatformService::windowList, PlatformService::capture,
                                   PlatformService::windowControl, PlatformService::applications},
                                  {});
        accessibility =
            std::make_unique<X11Accessibility>(connection, *availability, "", posted.poster());
        workspace = std::make_unique<X11Workspace>(connection, posted.poster());
    }

    // Waits, running posted calls, until `condition` holds.
    bool waitFor(const std::function<bool()>& condition) {
        return display.waitUntil([&] {
            // Watch callbacks reach the test as posted calls. They run here, between checks, so
            // the condition can see their effects.
            posted.runPending();
            return condition();
        });
    }

    void activate(xcb_window_t window) {
        // xdotool's --sync makes it return only once the window is active, so tests can rely on
        // the activation straight away.
        ASSERT_EQ(
            runCommand({"xdotool", "windowactivate", "--sync", std::to_string(window)}).exitCode,
            0);
    }

    XTestDisplay display;
    PostedCalls posted;
    std::shared_ptr<XConnection> connection;
    std::unique_ptr<X11Availability> availability;
    std::unique_ptr<X11Accessibility> accessibility;
    std::unique_ptr<X11Workspace> workspace;
};

TEST_F(AccessibilityTest, MovesAndResizesTheOuterFrameAndReadsItBack) {
    ASSERT_TRUE(accessibility->isTrusted());
    auto client = TestClient::start(display, {"--size", "400x300", "--pos", "100,100"});
    const xcb_window_t w = client.window();

    // The position applies to the outer frame, which is why the check reads the top-level
    // ancestor's origin rather than the client's.
    ASSERT_TRUE(accessibility->setPosition(w, {300, 200}));
    ASSERT_TRUE(display.waitUntil([&] {
        auto frame = display.outerFrame(w);
        return frame && frame->origin() == Point{300, 200};
    }));
    EXPECT_EQ(accessibility->position(w), (Point{300, 200}));

    // The origin is captured before resizing, to show that growing the frame keeps its top-left
    // corner in place.
    const Rect before = *display.outerFrame(w);
    ASSERT_TRUE(accessibility->setSize(w, {500, 400}));
    ASSERT_TRUE(display.waitUntil([&] {
        return display.outerFrame(w)->size() == Size{500, 400};
    })) << "the outer frame, decorations included, gets the requested size";
    EXPECT_EQ(display.outerFrame(w)->origin(), before.origin()) << "the corner stays put";
    // The window manager resizes the frame and then the client inside it.
    EXPECT_TRUE(display.waitUntil([&] {
        // The client resize follows the frame resize, so the read-back is polled separately rather
        // than checked once.
        return accessibility->size(w) == Size{500, 400};
    })) << "read back: "
        << accessibility->size(w)->width << "x" << accessibility->size(w)->height;
    EXPECT_EQ(accessibility->title(w).value(), std::optional<std::string>("Quillet test client"));
}

TEST_F(AccessibilityTest, ResizeIncrementsOfAStockClientSnapTheSize) {
    // xterm is an ordinary client with size increments and no id announcement, so it is found
    // through _NET_WM_PID.
    auto xterm = TestProcess::start({"xterm", "-geometry", "60x10+40+40"}, false);
    std::optional<xcb_window_t> found;
    WindowQuery byPid;
    byPid.pid = xterm.pid();
    ASSERT_TRUE(display.waitUntil([&] {
        found = display.findWindow(byPid);
        return found && display.isViewable(*found);
    }));
    const xcb_window_t w = *found;
    const Rect before = *display.outerFrame(w);

    const Size requested{before.width + 203, before.height + 107};
    ASSERT_TRUE(accessibility->setSize(w, requested));
    // The window manager resizes the frame, then the client inside it: reading back agrees
    // with the server once both are done.
    std::optional<Rect> after;
    ASSERT_TRUE(display.waitUntil([&] {
        after = display.outerFrame(w);
        auto read = accessibility->size(w);
        // The wait needs three things together: the frame has changed, the platform read is
        // available, and it matches the frame the server reports.
        return after && after->size() != before.size() && read && *read == after->size();
    }));
    // Character cells: the size lands within one cell of the request.
    EXPECT_LE(std::abs(after->width - requested.width), 20);
    EXPECT_LE(std::abs(after->height - requested.height), 30);
}

TEST_F(AccessibilityTest, MinimisesAndRestores) {
    auto client = TestClient::start(display, {"--title", "Minimise me"});
    const xcb_window_t w = client.window();
    // The window is visible when it starts, so the check before minimising must be false.
    EXPECT_EQ(accessibility->isMinimized(w), false);

    ASSERT_TRUE(accessibility->setMinimized(w, true));
    ASSERT_TRUE(display.waitUntil(
        [&] { return display.hasWmState(w, "_NET_WM_STATE_HIDDEN") && !display.isViewable(w); }));
    EXPECT_EQ(accessibility->isMinimized(w), true);
    // While minimised the application reports no focused window, even though the window still
    // exists.
    EXPECT_EQ(accessibility->focusedWindow(client.pid()).value(), std::optional<WindowId>())
        << "a minimised window has no focus";

    ASSERT_TRUE(accessibility->setMinimized(w, false));
    ASSERT_TRUE(display.waitUntil(
        [&] { return !display.hasWmState(w, "_NET_WM_STATE_HIDDEN") && display.isViewable(w); }));
    EXPECT_EQ(accessibility->isMinimized(w), false);
    // Focus returns a little after the window is restored, so the test waits for
    // _NET_ACTIVE_WINDOW before asking the platform.
    ASSERT_TRUE(display.waitUntil([&] { return display.activeWindow() == w; }));
    EXPECT_EQ(accessibility->focusedWindow(client.pid()).value(), std::optional<WindowId>(w));
}

TEST_F(AccessibilityTest, RaiseBringsAWindowToTheFrontAndFocusesIt) {
    auto back = TestClient::start(display, {"--title", "Back"});
    auto front = TestClient::start(display, {"--title", "Front"});
    activate(front.window());

    ASSERT_TRUE(accessibility->raise(back.window()));
    ASSERT_TRUE(display.waitUntil([&] {
        // Docks (the tray) stay above every application window.
        auto stacking = display.stackingBottomToTop();
        auto b = std::ranges::find(stacking, back.window());
        auto f = std::ranges::find(stacking, front.window());
        // In the bottom-to-top list f < b means front is below back. Back need not be last,
        // because docks can sit above it.
        return b != stacking.end() && f != stacking.end() && f < b &&
               display.activeWindow() == back.window();
    }));
    EXPECT_EQ(accessibility->focusedWindow(back.pid()).value(),
              std::optional<WindowId>(back.window()));
    // A window that lost the front keeps being reported as its application's focused window.
    EXPECT_EQ(accessibility->focusedWindow(front.pid()).value(),
              std::optional<WindowId>(front.window()))
        << "an application in the back still names the window it would show";
    EXPECT_EQ(accessibility->windows(back.pid()), std::vector<WindowId>{back.window()});
    // The test process has no windows, so the answer is an empty list, not an error.
    EXPECT_EQ(accessibility->windows(getpid()), std::vector<WindowId>{})
        << "a running process without windows";
}

TEST_F(AccessibilityTest, DestructionIsReportedOnceForTheWatchedWindowOnly) {
    auto watched = TestClient::start(display, {"--title", "Watched"});
    auto dropped = TestClient::start(display, {"--title", "Dropped"});
    auto survivor = TestClient::start(display, {"--title", "Survivor"});
    int watchedCalls = 0;
    int secondWatchCalls = 0;
    bool droppedCalled = false;
    bool survivorCalled = false;
    // The first two watches are on the same window, so the test also checks that each watch gets
    // exactly one call.
    auto watch = accessibility->observeDestruction(watched.window(), [&] { ++watchedCalls; });
    auto secondWatch =
        accessibility->observeDestruction(watched.window(), [&] { ++secondWatchCalls; });
    auto droppedWatch =
        accessibility->observeDestruction(dropped.window(), [&] { droppedCalled = true; });
    auto survivorWatch =
        accessibility->observeDestruction(survivor.window(), [&] { survivorCalled = true; });
    ASSERT_TRUE(watch && secondWatch && droppedWatch && survivorWatch);

    // Dropping the watch before the window dies means its callback must never run, even though its
    // window goes away.
    droppedWatch->reset();
    const xcb_window_t droppedId = dropped.window();
    dropped.processHandle().stop();
    watched.processHandle().stop();
    ASSERT_TRUE(waitFor([&] { return watchedCalls == 1 && secondWatchCalls == 1; }));
    // The wait is for the dropped window itself, then posted calls are run once more, so a late
    // call for it would already have set droppedCalled.
    ASSERT_TRUE(display.waitUntil([&] { return !display.exists(droppedId); }));
    posted.runPending();
    EXPECT_FALSE(droppedCalled);
    EXPECT_FALSE(survivorCalled);

    // Errors on a window that is gone must be reported through return values, with nothing written
    // to standard error.
    CapturedStderr output;
    auto gone = accessibility->observeDestruction(watched.window(), [] {});
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().code, ErrorCode::notFound);
    auto position = accessibility->position(watched.window());
    ASSERT_FALSE(position);
    EXPECT_EQ(position.error().code, ErrorCode::notFound);
    EXPECT_EQ(accessibility->raise(watched.window()).error().code, ErrorCode::notFound);
    EXPECT_EQ(output.finish(), "") << "vanished windows are normal answers, not noise";
    // The later lookups on the dead window must not have fired the watch a second time.
    EXPECT_EQ(watchedCalls, 1);
}

TEST_F(AccessibilityTest, FrontmostApplicationFollowsTheActiveWindow) {
    auto first = TestClient::start(display, {"--title", "First", "--class", "First"});
    auto second = TestClient::start(display, {"--title", "Second", "--class", "Second"});
    // The order first, second, first makes the frontmost application change in both directions.
    for (TestClient* client : {&first, &second, &first}) {
        activate(client->window());
        // The window manager may still be settling the focus of a window it just mapped.
        std::optional<ApplicationRecord> frontmost;
        ASSERT_TRUE(display.waitUntil([&] {
            frontmost = workspace->frontmostApplication();
            return frontmost && frontmost->pid == client->pid();
        })) << (frontmost ? frontmost->name : "no frontmost application");
        // The test client's --class value is expected as the application's name.
        EXPECT_EQ(frontmost->name, client == &first ? "First" : "Second");
    }
    auto running = workspace->runningApplications();
    // Each client process is expected exactly once, whatever number of windows it has.
    EXPECT_EQ(std::ranges::count(running, first.pid(), &ApplicationRecord::pid), 1);
    EXPECT_EQ(std::ranges::count(running, second.pid(), &ApplicationRecord::pid), 1);
    EXPECT_EQ(workspace->ownProcessId(), getpid());

    ASSERT_TRUE(workspace->activate(second.pid()));
    ASSERT_TRUE(display.waitUntil([&] { return display.activeWindow() == second.window(); }));
}

TEST_F(AccessibilityTest, ActivatingAnApplicationWithOnlyAMinimisedWindowRestoresIt) {
    auto client = TestClient::start(display, {"--title", "Restore me"});
    // Iconifying goes through the test's own connection, the way a pager would, so only activation
    // is left to the code under test.
    display.iconify(client.window());
    ASSERT_TRUE(display.waitUntil([&] { return !display.isViewable(client.window()); }));
    ASSERT_TRUE(workspace->activate(client.pid()));
    ASSERT_TRUE(display.waitUntil([&] {
        return display.isViewable(client.window()) && display.activeWindow() == client.window();
    }));
}

TEST_F(AccessibilityTest, ProcessExitIsReported) {
    auto client = TestClient::start(display, {"--title", "Exiting"});
    auto other = TestClient::start(display, {"--title", "Dropped watch"});
    const pid_t pid = client.pid();
    ASSERT_TRUE(workspace->isRunning(pid));
    ASSERT_TRUE(workspace->application(pid));
    int exits = 0;
    bool droppedCalled = false;
    auto watch = workspace->observeExit(pid, [&] { ++exits; });
    // This second watch is dropped before its process exits, so it shows that a dropped exit watch
    // stays silent.
    auto dropped = workspace->observeExit(other.pid(), [&] { droppedCalled = true; });
    ASSERT_TRUE(watch && dropped);
    dropped->reset();

    other.processHandle().stop();
    client.processHandle().stop();
    // The exit callback arrives as a posted call, so waitFor runs posted calls while polling.
    ASSERT_TRUE(waitFor([&] { return exits == 1; }));
    EXPECT_FALSE(droppedCalled);
    EXPECT_FALSE(workspace->isRunning(pid));
    EXPECT_FALSE(workspace->application(pid));
    // Once the process is gone, a new watch, activation and window listing all report notFound.
    auto late = workspace->observeExit(pid, [] {});
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().code, ErrorCode::notFound);
    EXPECT_EQ(workspace->activate(pid).error().code, ErrorCode::notFound);
    EXPECT_EQ(accessibility->windows(pid).error().code, ErrorCode::notFound);
}

// Zombie children of this process.
int zombieChildren() {
    // Counts zombie children by scanning the stat file of each /proc entry. Entries without a
    // readable stat file are skipped.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!stat || !std::getline(stat, line))
            continue;
        // The command name in parentheses may contain spaces or ')', so parsing starts after the
        // last ')'. For "12 (a b) Z 99 ..." the rest is "Z 99 ...", giving state Z and parent 99.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        std::istringstream rest(line.substr(close + 2));
        rest >> state >> parent;
        if (parent == getpid() && state == 'Z')
            ++count;
    }
    return count;
}

TEST_F(AccessibilityTest, OpensAddressesWithoutAShell) {
    const test::TemporaryDirectory directory("quillet-opener");
    const auto& dir = directory.path();
    const auto log = dir / "arguments";
    const auto pwned = dir / "pwned";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string()
               << ".tmp'\nmv '" << log.string() << ".tmp' '" << log.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The temporary directory goes first in PATH, so the opener runs this script instead of any
    // xdg-open on the system.
    ASSERT_EQ(setenv("PATH", (dir.string() + ":" + path).c_str(), 1), 0);

    // The address contains spaces, ';', '$( )', backticks and '|'. A shell would split it or run
    // parts of it as commands, and the touch would create the marker file.
    const std::string url =
        "https://example.com/a b?q=1;touch " + pwned.string() + "&x=$(id)`id`|cat";
    ASSERT_TRUE(workspace->openUrl(url));
    ASSERT_TRUE(display.waitUntil([&] { return std::filesystem::exists(log); }));
    std::ifstream arguments(log);
    std::string first, second;
    std::getline(arguments, first);
    EXPECT_EQ(first, url) << "the address arrives as one argument, as it was";
    // A second line would mean the address was split into several arguments.
    EXPECT_FALSE(std::getline(arguments, second));
    EXPECT_FALSE(std::filesystem::exists(pwned));
    // The script is a child of this process, so a remaining zombie would show that no one waited
    // for it.
    EXPECT_TRUE(display.waitUntil([] { return zombieChildren() == 0; })) << "the opener is reaped";

    // These are refused before anything is started: a non-web scheme, an option-like argument,
    // ftp, and an address with no host.
    for (const char* refused : {"javascript:alert(1)", "-h", "ftp://example.com", "https://"}) {
        SCOPED_TRACE(refused);
        auto status = workspace->openUrl(refused);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code, ErrorCode::invalidData);
    }
    // The scheme is matched without regard to case.
    EXPECT_TRUE(workspace->openUrl("HTTPS://example.com/upper"));

    // PATH is restored for the tests that run after this one.
    ASSERT_EQ(setenv("PATH", path.c_str(), 1), 0);
}

TEST_F(AccessibilityTest, PermissionsFollowTheServerAndTheWindowManager) {
    // With the window manager running, both permissions are granted and no screen capture gaps are
    // reported.
    X11Permissions permissions(*availability);
    EXPECT_TRUE(permissions.screenCaptureGranted());
    EXPECT_TRUE(permissions.accessibilityGranted());
    EXPECT_EQ(permissions.screenCaptureGaps(), std::vector<PermissionGap>{});
    EXPECT_FALSE(permissions.isWaylandSession());
    auto wayland = X11Availability::start("", true, posted.poster());
    ASSERT_TRUE(wayland);
    // Starting availability with true makes the permissions report a Wayland session.
    EXPECT_TRUE(X11Permissions(**wayland).isWaylandSession());

    // Without a window manager nothing can be moved and no window list is published. A
    // window manager still settling in can miss the request: ask until its check window goes.
    const auto checkWindow = display.windowProperty(display.root(), "_NET_SUPPORTING_WM_CHECK");
    ASSERT_TRUE(checkWindow);
    bool stopped = false;
    // The test retries up to ten times, waiting 1 s each time for the check window to disappear.
    for (int attempt = 0; attempt < 10 && !stopped; ++attempt) {
        ASSERT_EQ(runCommand({"openbox", "--exit"}).exitCode, 0);
        stopped = display.waitUntil([&] { return !display.exists(*checkWindow); }, 1s);
    }
    ASSERT_TRUE(stopped) << "the window manager did not exit";
    // Started again however this test ends, so the tests after it in the same session (a run
    // of the whole binary under scripts/xsession) still have one. It outlives the test: the
    // session ends it with the display.
    struct WindowManagerBack {
        XTestDisplay& display;
        ~WindowManagerBack() {
            // openbox is run in the background with its output sent to /dev/null. runCommand reads
            // until end of output, so an inherited pipe would keep it waiting until its deadline.
            EXPECT_EQ(runCommand({"sh", "-c", "openbox --sm-disable </dev/null >/dev/null 2>&1 &"})
                          .exitCode,
                      0);
            EXPECT_TRUE(display.waitUntil(
                [&] {
                    const auto check =
                        display.windowProperty(display.root(), "_NET_SUPPORTING_WM_CHECK");
                    return check && display.exists(*check);
                },
                10s))
                << "the window manager did not come back";
        }
    } windowManagerBack{display};
    // The report follows the window manager's exit.
    ASSERT_TRUE(display.waitUntil(
        [&] { return !accessibility->isTrusted() && !permissions.accessibilityGranted(); }, 5s));
    const auto gaps = permissions.accessibilityGaps();
    // The only gap reported is the missing window manager.
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps.front().capability, MissingCapability::windowManager);
    EXPECT_FALSE(permissions.screenCaptureGranted());
    auto refused = accessibility->position(display.root());
    ASSERT_FALSE(refused);
    // With no window manager the error is unavailable, not notFound, even for the root window,
    // which exists.
    EXPECT_EQ(refused.error().code, ErrorCode::unavailable);
}

} // namespace
} // namespace quillet::e2e
