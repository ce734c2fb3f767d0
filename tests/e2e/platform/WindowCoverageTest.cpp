// Window coverage against a real X server and window manager, with and without a compositing
// manager (under one the server reports no visibility changes at all): a window covered by a
// larger one, by two that each cover half of it, uncovered by a move, and hidden.
#include "platform/x11/X11WindowCoverage.h"
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/TestProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

class WindowCoverageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // Runs the event loop until `condition` holds or five seconds pass.
    bool settle(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            if (condition())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // Runs the event loop for `time`.
    static void quietFor(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
    }

    TestClient client(int x, int y, int width, int height, const std::string& title) {
        return TestClient::start(
            display, {"--size", std::to_string(width) + "x" + std::to_string(height), "--pos",
                      std::to_string(x) + "," + std::to_string(y), "--title", title});
    }

    void move(const TestClient& window, int x, int y) {
        xdotool({"windowmove", "--sync", std::to_string(window.window()), std::to_string(x),
                 std::to_string(y)});
    }

    XTestDisplay display;
    int argc = 1;
    char name[8] = "quillet";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
};

TEST_F(WindowCoverageTest, FollowsTheWindowsAboveWithAndWithoutACompositor) {
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "xcompmgr running" : "no compositor");
        std::optional<TestProcess> compositor;
        if (composited)
            compositor.emplace(TestProcess::start({"xcompmgr"}, false));

        auto coverage = X11WindowCoverage::create({});
        ASSERT_TRUE(coverage) << coverage.error().description;
        const TestClient watched = client(400, 300, 300, 200, "watched");
        std::vector<bool> heard;
        const auto watch =
            (*coverage)->watch(watched.window(), [&](bool covered) { heard.push_back(covered); });
        auto covered = [&] { return !heard.empty() && heard.back(); };
        quietFor(300ms);
        EXPECT_TRUE(heard.empty()) << "an uncovered window was reported covered";

        // One larger window over it.
        std::optional<TestClient> large = client(300, 200, 600, 450, "large");
        EXPECT_TRUE(settle(covered)) << "not covered under a larger window";
        move(*large, 450, 200);
        EXPECT_TRUE(settle([&] { return !covered(); })) << "still covered with a part showing";
        large.reset();

        // Two halves with their frames side by side: only together do they cover it.
        std::optional<TestClient> left = client(300, 200, 280, 450, "left");
        quietFor(300ms);
        EXPECT_FALSE(covered()) << "half a window covers nothing";
        const TestClient right = client(560, 200, 300, 450, "right");
        EXPECT_TRUE(settle(covered)) << "not covered by two halves";
        // The covered window raised over them shows again.
        xdotool({"windowactivate", "--sync", std::to_string(watched.window())});
        EXPECT_TRUE(settle([&] { return !covered(); })) << "a raised window still covered";
        xdotool({"windowactivate", "--sync", std::to_string(right.window())});
        xdotool({"windowactivate", "--sync", std::to_string(left->window())});
        EXPECT_TRUE(settle(covered)) << "not covered again once the halves are raised";
        // Minimised, a window is hidden rather than covered.
        display.iconify(watched.window());
        EXPECT_TRUE(settle([&] { return !covered(); })) << "a minimised window counts as covered";
    }
}

} // namespace
} // namespace quillet::e2e
