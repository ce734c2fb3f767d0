// The update check of a running Quillet against a release service on loopback, over real
// HTTPS with a test authority: a newer release puts the update line at the top of the tray
// menu and the dot on the icon, a release older than the running one puts neither there,
// `quillet check-updates` prints what the running Quillet found, and quitting while the service
// keeps a check waiting ends Quillet at once.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"
#include "tests/integration/LoopbackReleaseService.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// The update signs' orange, give or take the blending of an antialiased edge.
bool isUpdateOrange(std::optional<std::uint32_t> pixel) {
    if (!pixel)
        return false;
    const int r = int((*pixel >> 16) & 0xff);
    const int g = int((*pixel >> 8) & 0xff);
    const int b = int(*pixel & 0xff);
    return r > 220 && g > 120 && g < 180 && b < 60;
}

// Counts the orange pixels of `area` (every pixel for a small area, a grid for a large one).
int orangePixels(XTestDisplay& display, const Rect& area, int step) {
    int count = 0;
    for (int y = int(area.y); y < int(area.y + area.height); y += step)
        for (int x = int(area.x); x < int(area.x + area.width); x += step)
            count += isUpdateOrange(display.pixelAt(x, y)) ? 1 : 0;
    return count;
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        ASSERT_TRUE(service.started()) << service.failure();
    }

    std::map<std::string, std::string> pointedAt(const std::string& baseURL) {
        return {{"LANGUAGE", "en"},
                {"QUILLET_RELEASE_BASE_URL", baseURL},
                {"QUILLET_EXTRA_CA_FILE", service.authorityFile()}};
    }

    XTestDisplay display;
    test::LoopbackReleaseService service;
};

TEST_F(UpdateCheckTest, ANewerReleaseShowsTheUpdateLineAndTheDotAnOlderOneNeither) {
    struct Case {
        const char* answer;
        bool offered;
    };
    for (const Case& c : {Case{"oldest", false}, Case{"newer", true}}) {
        SCOPED_TRACE(c.answer);
        auto quillet = QuilletProcess::start({}, pointedAt(service.baseURL(c.answer)));
        auto icon = quillet.waitForEmbeddedTrayIcon(display);
        ASSERT_TRUE(icon) << "the status icon never embedded in the tray";
        auto iconArea = rootGeometry(display, *icon);
        ASSERT_TRUE(iconArea);

        // The check at launch answers within moments; the dot follows its answer.
        const bool dotShown =
            display.waitUntil([&] { return orangePixels(display, *iconArea, 1) > 0; }, 5s);
        EXPECT_EQ(dotShown, c.offered) << "the dot on the tray icon";

        // Away first: a --sync move to where the pointer already is never finishes, and the
        // icon sits where the previous run's was.
        ASSERT_EQ(runCommand({"xdotool", "mousemove", "5", "900"}).exitCode, 0);
        clickAt(int(iconArea->x + iconArea->width / 2), int(iconArea->y + iconArea->height / 2));
        auto popup = quillet.waitForPopup(display);
        ASSERT_TRUE(popup) << "no menu opened after a click on the tray icon";
        std::optional<Rect> area;
        ASSERT_TRUE(display.waitUntil([&] {
            area = rootGeometry(display, *popup);
            return area && display.isViewable(*popup);
        }));
        // The line's arrow badge sits in the menu's first item.
        const Rect firstItem{area->x, area->y, area->width, 32};
        const Rect rest{area->x, area->y + 32, area->width, area->height - 32};
        if (c.offered) {
            EXPECT_TRUE(
                display.waitUntil([&] { return orangePixels(display, firstItem, 1) > 20; }, 5s))
                << "no update line at the top of the menu";
            saveScreenshot("tray-menu-update-line");
        } else {
            EXPECT_EQ(orangePixels(display, firstItem, 1), 0) << "an update line for no update";
        }
        EXPECT_EQ(orangePixels(display, rest, 2), 0) << "the badge belongs to the first item";
        quillet.processHandle().stop();
    }
}

TEST_F(UpdateCheckTest, CheckUpdatesPrintsWhatTheRunningQuilletFound) {
    const struct {
        const char* answer;
        int exitCode;
        const char* said;
    } cases[] = {
        {"newer", 0, "2.0.0"},
        {"oldest", 0, "Quillet is up to date"},
        {"server-error", 1, "Couldn’t check for updates"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        auto quillet = QuilletProcess::start({}, pointedAt(service.baseURL(c.answer)));
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not start";
        const CommandResult result = QuilletProcess::run({"check-updates"}, quillet.configHome(),
                                                         pointedAt(service.baseURL(c.answer)));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        std::string said = result.output;
        for (const std::string& line : result.errorLines)
            said += line + "\n";
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

TEST_F(UpdateCheckTest, QuittingWhileTheServiceHoldsTheCheckEndsQuilletAtOnce) {
    auto quillet = QuilletProcess::start({}, pointedAt(service.hangingBaseURL()));
    ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not start";
    // The check at launch is under way and would wait 20 s for its time-out.
    ASSERT_EQ(::kill(quillet.pid(), SIGTERM), 0);
    const auto exitCode = quillet.processHandle().waitForExit(5s);
    ASSERT_TRUE(exitCode) << "Quillet waited for the check before it quit";
    EXPECT_EQ(*exitCode, 0);
}

} // namespace
} // namespace quillet::e2e
