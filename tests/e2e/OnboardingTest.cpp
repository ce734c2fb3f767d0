// The guide as a new user meets it: it opens by itself at the first start, a click on its
// next button walks through the pages, finishing with "don't show again" ticked keeps it
// away at the next start, and `quillet onboarding` brings it back.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace quillet::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The guide's fixed size, in pixels at the session's scale of 1.
constexpr int guideWidth = 920;
constexpr int guideHeight = 720;
// The next button's right half, from the window's bottom-right corner: inside the button
// whether it reads "Next" or "Get Started".
constexpr int nextButtonFromRight = 32 + 20;
constexpr int nextButtonFromBottom = 24 + 14;

// Quillet's managed top-level window of the guide's size, once it is viewable.
std::optional<xcb_window_t> viewableGuide(XTestDisplay& display, pid_t pid) {
    for (xcb_window_t client : display.clientList()) {
        const auto pids = display.cardinals(client, "_NET_WM_PID");
        if (pids.empty() || pid_t(pids.front()) != pid || !display.isViewable(client))
            continue;
        const auto area = rootGeometry(display, client);
        if (area && int(area->width) == guideWidth && int(area->height) == guideHeight)
            return client;
    }
    return std::nullopt;
}

std::optional<xcb_window_t> waitForGuide(XTestDisplay& display, pid_t pid) {
    std::optional<xcb_window_t> guide;
    display.waitUntil([&] { return (guide = viewableGuide(display, pid)).has_value(); }, 10s);
    return guide;
}

// A click on the next button. xdotool's synchronous move never returns when the pointer is
// already there, so every other click lands a few pixels to the left.
void clickNext(const Rect& guide, int index) {
    clickAt(int(guide.x + guide.width) - nextButtonFromRight - (index % 2) * 4,
            int(guide.y + guide.height) - nextButtonFromBottom);
}

// A copy under /tmp for a person to look at, whatever the screenshot directory.
void keepScreenshot(const std::string& name) {
    const fs::path saved = saveScreenshot(name);
    const fs::path kept = fs::path("/tmp") / (name + ".png");
    if (saved != kept) {
        std::error_code ignored;
        fs::copy_file(saved, kept, fs::copy_options::overwrite_existing, ignored);
    }
}

std::string readSettingsText(const fs::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(OnboardingTest, FirstStartShowsTheGuideAndFinishingItKeepsItAway) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";

    auto quillet = QuilletProcess::startWithSettings(std::nullopt, {}, {{"LANGUAGE", "en"}});
    auto guide = waitForGuide(display, quillet.pid());
    ASSERT_TRUE(guide) << "the guide did not open at the first start";
    // The illustration plays for a moment before the picture is taken.
    std::this_thread::sleep_for(1500ms);
    keepScreenshot("onboarding-first-page");

    const auto area = rootGeometry(display, *guide);
    ASSERT_TRUE(area);
    for (int page = 1; page < 6; ++page)
        clickNext(*area, page);
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(viewableGuide(display, quillet.pid())) << "the guide closed before its last page";
    keepScreenshot("onboarding-permission-page");

    // "Get Started" with the box ticked, as it starts.
    clickNext(*area, 6);
    EXPECT_TRUE(display.waitUntil([&] { return !viewableGuide(display, quillet.pid()); }, 5s))
        << "finishing did not close the guide";
    const fs::path settings = quillet.configHome() / "quillet" / "preferences.json";
    EXPECT_TRUE(display.waitUntil([&] {
        return readSettingsText(settings).find("\"onboardingCompleted\": true") !=
               std::string::npos;
    })) << readSettingsText(settings);

    // The command line reopens it on its first page.
    const auto reopened = QuilletProcess::run({"onboarding"}, quillet.configHome());
    EXPECT_EQ(reopened.exitCode, 0);
    EXPECT_TRUE(waitForGuide(display, quillet.pid())) << "quillet onboarding did not reopen it";

    // The next start, with the settings the first one saved, shows no guide.
    const fs::path kept =
        fs::temp_directory_path() / ("quillet-onboarding-" + std::to_string(::getpid()) + ".json");
    std::error_code copied;
    fs::copy_file(settings, kept, fs::copy_options::overwrite_existing, copied);
    ASSERT_FALSE(copied) << "the first start saved no settings";
    EXPECT_EQ(quillet.processHandle().stop(), 0);
    quillet = QuilletProcess::startWithSettings(kept);
    fs::remove(kept);
    // A command sent before the instance holds its lock would start a Quillet of its own.
    ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "the second start did not come up";
    // The instance answers a command only after its launch, which is when the guide opens.
    ASSERT_TRUE(display.waitUntil([&] {
        return QuilletProcess::run({"arrange"}, quillet.configHome()).exitCode == 0;
    })) << "the second start does not answer";
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(viewableGuide(display, quillet.pid())) << "the guide came back";
}

TEST(OnboardingTest, GuideInSimplifiedChineseReachesItsPermissionPage) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected());

    auto quillet = QuilletProcess::startWithSettings(std::nullopt, {}, {{"LANGUAGE", "zh_CN"}});
    auto guide = waitForGuide(display, quillet.pid());
    ASSERT_TRUE(guide);
    std::this_thread::sleep_for(1500ms);
    keepScreenshot("onboarding-zh-Hans-first-page");
    const auto area = rootGeometry(display, *guide);
    ASSERT_TRUE(area);
    for (int page = 1; page < 6; ++page)
        clickNext(*area, page);
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(viewableGuide(display, quillet.pid()));
    keepScreenshot("onboarding-zh-Hans-permission-page");
}

TEST(OnboardingTest, FirstStartForTheSettingsShowsNoGuide) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected());

    auto quillet = QuilletProcess::startWithSettings(std::nullopt, {"--settings"});
    ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";
    ASSERT_TRUE(display.waitUntil([&] {
        return QuilletProcess::run({"arrange"}, quillet.configHome()).exitCode == 0;
    })) << "Quillet does not answer";
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(viewableGuide(display, quillet.pid()));
}

} // namespace
} // namespace quillet::e2e
