// `quillet COMMAND` from a second process, the way a window manager's key binding runs it:
// the running instance on the display carries the command out and the second process exits
// with the instance's answer.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quillet::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test meets its instances in a runtime directory of its own, so requests never reach
// a Quillet that another test started on another display.
class SecondInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
    }

    void startQuillet() {
        quillet = QuilletProcess::start({}, {{"XDG_RUNTIME_DIR", runtime.string()}});
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";
    }

    // A second `quillet` with the running one's settings and runtime directories.
    CommandResult run(const std::vector<std::string>& arguments) {
        return QuilletProcess::run(arguments, quillet.configHome(),
                                   {{"XDG_RUNTIME_DIR", runtime.string()}});
    }

    XTestDisplay display;
    // Declared before Quillet, so it goes only once Quillet has stopped.
    test::TemporaryDirectory runtimeDirectory{"quillet-e2e-run"};
    fs::path runtime = runtimeDirectory.path();
    QuilletProcess quillet;
};

TEST_F(SecondInstanceTest, SecondProcessHandsItsCommandOverAndExitsWithTheAnswer) {
    startQuillet();
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {{"toggle-capture"}, 0},   {{"toggle-capture"}, 0},
        {{"close-all"}, 0},        {{"bogus"}, 2},
        {{"pin-window", "x1"}, 2}, {{"dismiss-previews"}, 0},
        {{"cycle-placement"}, 0},  {{}, 0},
    };
    for (const auto& c : cases) {
        const auto result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode)
            << "quillet " << (c.arguments.empty() ? "" : c.arguments.front());
    }
    // Each of them ended (none became a second instance) and the first one is still there.
    EXPECT_TRUE(quillet.processHandle().isRunning());
}

TEST_F(SecondInstanceTest, PinWindowByHexIdReachesTheRunningInstance) {
    startQuillet();
    auto client = TestClient::start(
        display, {"--color", "00ff00", "--size", "400x300", "--pos", "80,80", "--title", "ByHex"});
    ASSERT_NE(client.window(), XCB_NONE);

    std::ostringstream hex;
    hex << "0x" << std::hex << client.window();
    const auto pinned = run({"pin-window", hex.str()});
    ASSERT_EQ(pinned.exitCode, 0);

    // The mini window belongs to the instance that was already running.
    const auto mini = quillet.waitForMiniWindow(display);
    ASSERT_TRUE(mini) << "the running instance made no mini window";

    // Quillet's own mini window is never pinned: no mini window of a mini window. Pins are
    // looked up one after the other, so once a later pin has its mini window, the refused
    // one would have been made already. The caller hears why it was refused.
    quillet.expectOnStderr("quillet: the window could not be looked up: the window is one of "
                           "Quillet's own and cannot be pinned");
    const auto own = run({"pin-window", std::to_string(*mini)});
    EXPECT_EQ(own.exitCode, 1);
    EXPECT_EQ(own.errorLines, std::vector<std::string>{"quillet: the window is one of Quillet's "
                                                       "own and cannot be pinned"});
    auto second = TestClient::start(display, {"--color", "0000ff", "--size", "300x200", "--pos",
                                              "600,80", "--title", "Second"});
    ASSERT_EQ(run({"pin-window", std::to_string(second.window())}).exitCode, 0);
    WindowQuery byQuillet;
    byQuillet.pid = quillet.pid();
    const auto ours = [&] { return display.findWindows(byQuillet); };
    EXPECT_TRUE(display.waitUntil([&] {
        return std::ranges::any_of(ours(), [&](xcb_window_t window) {
            const auto title = display.text(window, "_NET_WM_NAME");
            return title && title->find("Second") != std::string::npos;
        });
    })) << "the second window was not pinned";
    std::string titles;
    for (const xcb_window_t window : ours())
        titles += display.text(window, "_NET_WM_NAME").value_or("(none)") + "; ";
    EXPECT_EQ(ours().size(), 2u) << titles;
}

// A pin that cannot be made is a failure with its reason, not a silent success.
TEST_F(SecondInstanceTest, PinsThatCannotBeMadeExitOneWithTheReason) {
    startQuillet();
    // No window in front yet: the desktop has none.
    const auto frontmost = run({"pin-frontmost"});
    EXPECT_EQ(frontmost.exitCode, 1);
    EXPECT_EQ(frontmost.errorLines,
              std::vector<std::string>{"quillet: there is no window in front to pin"});

    // A window the window manager does not manage: a popup that bypasses it.
    xcb_connection_t* c = display.connection();
    const xcb_window_t popup = xcb_generate_id(c);
    const std::uint32_t overrideRedirect[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, popup, display.root(), 500, 500, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      overrideRedirect);
    xcb_map_window(c, popup);
    xcb_flush(c);
    const auto hex = [](xcb_window_t id) {
        std::ostringstream text;
        text << "0x" << std::hex << id;
        return text.str();
    };
    for (const xcb_window_t id : {xcb_window_t{0xffffffff}, display.root(), popup}) {
        const auto refused = run({"pin-window", hex(id)});
        EXPECT_EQ(refused.exitCode, 1) << hex(id);
        EXPECT_EQ(
            refused.errorLines,
            std::vector<std::string>{"quillet: no managed window on screen has the id " + hex(id)});
    }
    xcb_destroy_window(c, popup);
    xcb_flush(c);

    // With a window in front the same command pins it and succeeds.
    auto client = TestClient::start(
        display, {"--color", "ff0000", "--size", "400x300", "--pos", "60,60", "--title", "Front"});
    ASSERT_NE(client.window(), XCB_NONE);
    ASSERT_TRUE(display.waitUntil([&] { return display.activeWindow() == client.window(); }))
        << "the client never became active";
    const auto pinned = run({"pin-frontmost"});
    EXPECT_EQ(pinned.exitCode, 0);
    EXPECT_TRUE(pinned.errorLines.empty());
    EXPECT_TRUE(quillet.waitForMiniWindow(display)) << "the frontmost window was not pinned";
}

TEST_F(SecondInstanceTest, WithoutAnInstanceTheCommandStartsOneThatCarriesItOut) {
    quillet = QuilletProcess::start({"cycle-placement"}, {{"XDG_RUNTIME_DIR", runtime.string()}});
    ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "the command did not start Quillet";

    // The new instance moved the placement on from the default right edge to the top.
    CommandResult placement;
    EXPECT_TRUE(display.waitUntil([&] {
        placement = run({"defaults", "read", "miniWindowPlacement"});
        return placement.exitCode == 0;
    })) << "the placement was never written";
    EXPECT_EQ(placement.output, "\"上\" (string)\n");
    EXPECT_TRUE(quillet.processHandle().isRunning());

    // Once it has stopped, its socket is gone too.
    const fs::path socket =
        runtime / "quillet" / ("instance-" + std::string(std::getenv("DISPLAY")) + ".socket");
    EXPECT_TRUE(fs::exists(socket));
    EXPECT_EQ(quillet.processHandle().stop(), 0);
    EXPECT_FALSE(fs::exists(socket));
}

TEST_F(SecondInstanceTest, DefaultsWrittenWhileRunningReachTheInstanceAndTheFile) {
    startQuillet();
    const auto written = run({"defaults", "write", "miniWindowPlacement", "左"});
    EXPECT_EQ(written.exitCode, 0);
    const auto refused = run({"defaults", "write", "miniWindowPlacement", "middle"});
    EXPECT_EQ(refused.exitCode, 2);
    const auto read = run({"defaults", "read", "miniWindowPlacement"});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.output, "\"左\" (string)\n");

    // The instance saved it, and keeps it when it stops.
    EXPECT_EQ(quillet.processHandle().stop(), 0);
    std::ifstream file(quillet.configHome() / "quillet" / "preferences.json");
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(text.find("\"miniWindowPlacement\": \"左\""), std::string::npos) << text;

    // With no instance running, the file is edited directly.
    EXPECT_EQ(run({"defaults", "delete", "miniWindowPlacement"}).exitCode, 0);
    EXPECT_EQ(run({"defaults", "read", "miniWindowPlacement"}).exitCode, 1);
}

} // namespace
} // namespace quillet::e2e
