// The availability report against real X servers: servers that lack an extension (a second
// virtual session made for the test), and a compositing manager started and stopped while the
// report is watched.
#include "core/availability/AvailabilityMessages.h"
#include "platform/x11/X11Availability.h"
#include "platform/x11/X11Platform.h"
#include "tests/e2e/harness/ExtraSession.h"
#include "tests/e2e/harness/PostedCalls.h"
#include "tests/e2e/harness/TestProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// Checks the platform's availability report against live X servers. The fixture requires a display
// connection and holds a PostedCalls queue whose calls run only when a test drains it. The first
// test builds the X11 platform once per case, either on the test's own display or on an extra
// session started without one extension. It then compares capture presence, permission answers and
// recorded gaps with what the case expects. The second runs the program itself under such a
// session and reads its output for a single start-up notice, and the third watches X11Availability
// while a compositing manager process starts and stops.
bool hasGap(const AvailabilityReport& report, GapCause cause, const std::string& detail) {
    return std::ranges::any_of(report.gaps, [&](const AvailabilityGap& gap) {
        return gap.cause == cause && gap.detail == detail;
    });
}

class AvailabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
    }

    XTestDisplay display;
    PostedCalls posted;
};

TEST_F(AvailabilityTest, ThePlatformReportsWhatEachServerLacks) {
    // The platform's HTTP client and its posted calls need an application object.
    int argc = 1;
    // QCoreApplication keeps argc by reference and uses argv as given, so both are locals that
    // outlive it; the name is a writable array because argv is char**.
    char name[] = "quillet_e2e_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    // One server per case: `without` lists the extensions the extra session lacks (only its first
    // entry is passed on), `capture` says whether capture is expected, and `gap` is the single
    // capture gap expected, if any.
    struct Case {
        std::vector<std::string> without;
        bool capture;
        std::optional<AvailabilityGap> gap;
    };
    const Case cases[] = {
        {{}, true, std::nullopt},
        {{"COMPOSITE"},
         false,
         AvailabilityGap{GapCause::xExtension, "Composite", {PlatformService::capture}}},
        // Capture reads through the connection instead, at a higher cost.
        {{"MIT-SHM"},
         true,
         AvailabilityGap{GapCause::xExtension, "MIT-SHM", {PlatformService::capture}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.without.empty() ? "a full server" : "without " + c.without.front());
        // Both stay empty for the full-server case, so the platform connects to the test's own
        // display through the empty display name.
        std::optional<ExtraSession> session;
        std::optional<SessionCookie> cookie;
        if (!c.without.empty()) {
            session.emplace(std::vector<std::string>{"--no-tray", "--without", c.without.front()});
            ASSERT_TRUE(session->isRunning());
            // The cookie is held only while the platform connects below, and is reset as soon as
            // makeX11Platform returns.
            cookie.emplace(session->authority);
        }
        auto platform = makeX11Platform(session ? session->display : "");
        cookie.reset();
        ASSERT_TRUE(platform) << platform.error().description;
        const AvailabilityReport report = (*platform)->availability->report();

        // Capture's presence is checked three ways that must agree: the service object, the
        // report, and the permissions answer.
        EXPECT_EQ((*platform)->capture != nullptr, c.capture);
        EXPECT_EQ(report.has(PlatformService::capture), c.capture);
        EXPECT_EQ((*platform)->permissions->screenCaptureGranted(), c.capture);
        EXPECT_TRUE(report.has(PlatformService::windowList));
        EXPECT_TRUE(report.has(PlatformService::windowControl));
        EXPECT_TRUE(report.has(PlatformService::screens));
        EXPECT_FALSE(report.isWaylandSession());
        EXPECT_FALSE(hasGap(report, GapCause::windowManager, ""));
        const auto captureGaps = report.gapsOf(PlatformService::capture);
        // The MIT-SHM case keeps capture yet still expects exactly one capture gap, marked by the
        // trailing true; the Composite case expects both the gap and no capture.
        if (c.gap) {
            EXPECT_EQ(captureGaps, std::vector<AvailabilityGap>{*c.gap});
            const auto texts = explanations(report);
            // The gap's user-facing explanation must appear, by exact text, among the explanations
            // built from the whole report.
            EXPECT_NE(std::ranges::find(texts, *explanation(*c.gap)), texts.end());
        } else {
            EXPECT_TRUE(captureGaps.empty());
        }
        // Only the Composite case lacks capture, so the permissions side must name exactly that
        // missing extension and nothing else.
        if (!c.capture) {
            const auto gaps = (*platform)->permissions->screenCaptureGaps();
            ASSERT_EQ(gaps.size(), 1u);
            EXPECT_EQ(gaps.front(), (PermissionGap{MissingCapability::xExtension, "Composite"}));
        }
        // Every service is built now: nothing is missing for want of a version.
        EXPECT_TRUE(std::ranges::none_of(report.gaps, [](const AvailabilityGap& gap) {
            return gap.cause == GapCause::notInThisVersion;
        }));
        EXPECT_TRUE(report.has(PlatformService::eventPoster));
    }
}

TEST_F(AvailabilityTest, QuilletSaysOnceAtStartWhatTheServerLacksInTheUsersWords) {
    ExtraSession session({"--without", "COMPOSITE"});
    ASSERT_TRUE(session.isRunning());
    const test::TemporaryDirectory config("quillet-e2e-config");
    const test::TemporaryDirectory runtime("quillet-e2e-runtime");
    // The program runs under env with the session's display and authority, fresh config and
    // runtime directories so no earlier state is read, and LANGUAGE=en so the notice can be
    // matched as exact English text.
    TestProcess quillet = TestProcess::start(
        {"env", "DISPLAY=" + session.display, "XAUTHORITY=" + session.authority,
         "XDG_CONFIG_HOME=" + config.path().string(), "XDG_RUNTIME_DIR=" + runtime.path().string(),
         "LANGUAGE=en", QUILLET_BINARY},
        true, {}, true);
    const std::string expected = "quillet: The X server doesn’t offer the Composite extension, "
                                 "so window contents can’t be captured.";
    std::vector<std::string> lines;
    // The first line may take up to 20 s while the program starts, later ones 2 s each. The loop
    // ends at the notice or when a read times out, so the notice is the last line only if it was
    // found.
    while (auto line = quillet.readLine(lines.empty() ? 20s : 2s)) {
        lines.push_back(*line);
        if (*line == expected)
            break;
    }
    ASSERT_FALSE(lines.empty() || lines.back() != expected) << "Quillet did not say it";
    // Anything more it says in the next moments; the notice must not come again.
    while (auto line = quillet.readLine(1s))
        lines.push_back(*line);
    // After everything printed within a further second of quiet has been collected, the notice
    // must occur once, and no line may contain the word services.
    EXPECT_EQ(std::ranges::count(lines, expected), 1);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("services"), std::string::npos) << line;
    EXPECT_TRUE(quillet.isRunning()) << "Quillet keeps running without capture";
    quillet.stop();
}

TEST_F(AvailabilityTest, TheReportFollowsACompositingManagerThatStartsAndStops) {
    // The empty display name watches the test's own display; the change callbacks go through
    // `posted` and run only when the test calls runPending.
    auto started = X11Availability::start("", false, posted.poster());
    ASSERT_TRUE(started) << started.error().description;
    X11Availability& availability = **started;
    int changes = 0;
    const auto watching = availability.observeChanges([&] { ++changes; });
    // Precondition: the display must start without a compositor, or the start below could not be
    // seen as a change.
    ASSERT_FALSE(availability.report().compositingManager) << "the session has no compositor";

    // Each turn must be noticed and announced.
    TestProcess compositor = TestProcess::start({"xcompmgr"}, false);
    // waitUntil polls this lambda; each poll first runs pending posted calls so the observer's
    // callbacks reach `changes` on this thread.
    ASSERT_TRUE(display.waitUntil([&] {
        posted.runPending();
        return availability.report().compositingManager && changes > 0;
    })) << "the compositor was not noticed";

    // Snapshot of the count, so the compositor's exit must bring at least one change beyond those
    // counted for its start.
    const int announced = changes;
    compositor.stop();
    ASSERT_TRUE(display.waitUntil([&] {
        posted.runPending();
        return !availability.report().compositingManager && changes > announced;
    })) << "the compositor's exit was not noticed";
}

} // namespace
} // namespace quillet::e2e
